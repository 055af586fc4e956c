// XML descriptions, put together from the parts that a test cares about.

#pragma once

#include <string>

namespace jvx {

// Builds routing descriptions as plain strings. LevelXml wraps its fields with FieldsXml, and its
// text in turn fills the levels of DescriptionXml. A test sets the members first and then calls
// Text(), which joins the values they have at that moment. Nothing is escaped, so a single quote
// inside a value would end its attribute early.
inline std::string FieldsXml(const std::string& definitions) {
  return "<net:Attributes><jvx:Fields>" + definitions + "</jvx:Fields></net:Attributes>";
}

inline std::string ParamXml(const std::string& name, const std::string& value) {
  return "<jvx:Param name='" + name + "' value='" + value + "'/>";
}

struct LevelXml {
  std::string order = "1";
  std::string href = "streets.tpc";
  std::string params = {};
  std::string fields = "<jvx:FieldDef name='Length' type='Float' value='streets.LEN'/>";

  std::string Text() const {
    return "<net:Level order='" + order + "' href='" + href + "'><net:Params>" + params +
           "</net:Params>" + FieldsXml(fields) + "</net:Level>";
  }
};

struct DescriptionXml {
  std::string version = "1.0";
  std::string sources = "<jvx:TableDef id='streets' href='streets.jvx'/>";
  std::string before_levels = {};
  // Holds finished text, so a description with several levels needs the Text() of several LevelXml
  // values joined together.
  std::string levels = LevelXml().Text();
  std::string after_levels = {};
  std::string directions = {};

  std::string Text() const {
    return "<!-- A town --><net:Routing><net:Network version='" + version + "'><net:Sources>" +
           sources + "</net:Sources>" + before_levels + "<net:Hierarchy>" + levels +
           "</net:Hierarchy>" + after_levels +
           "</net:Network><dd:DrivingDirections version='1.0'>" + directions +
           "</dd:DrivingDirections></net:Routing>";
  }
};

}  // namespace jvx
