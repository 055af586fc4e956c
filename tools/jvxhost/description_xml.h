// A network description read for how its elements nest, as the host reads it for the files that it
// names: the library says only that the network's open failed, and the host names the description
// that is to blame, without starting the process's XML library, whose start the library may have
// left half done where memory ran out.

#pragma once

#include <string>
#include <string_view>

namespace jvxhost {

// What keeps the whole text of a description, in UTF-8, from being one as XML, to follow "The
// description P": that its tags do not nest, with the line where that shows, or that its root is
// no network's. Empty where neither shows, and where the text has a type definition, which this
// does not read.
std::u16string DescriptionXmlFault(std::string_view text);

}  // namespace jvxhost
