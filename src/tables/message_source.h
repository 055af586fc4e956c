// How a table tells those who cache its values that its data has changed.

#pragma once

#include "base/connect_source.h"

namespace jvx {

class CCmnDBMsgI {
 public:
  virtual void OnDataChanged() = 0;

 protected:
  ~CCmnDBMsgI() = default;
};

class CCmnDBMsgSrcI {
 public:
  // Takes the link from any source that it is on. A table whose data never changes may leave it
  // where it is.
  virtual void Connect(ConnectLink<CCmnDBMsgI>& link) = 0;

 protected:
  ~CCmnDBMsgSrcI() = default;
};

// The source that a table embeds. It passes the message on to its sinks, in order of connection.
class CCmnDBMsgSrcIm final : public CCmnDBMsgSrcI, public CCmnDBMsgI {
 public:
  void Connect(ConnectLink<CCmnDBMsgI>& link) override { sinks_.Connect(link); }
  void OnDataChanged() override { sinks_.Broadcast(&CCmnDBMsgI::OnDataChanged); }

 private:
  CConnectSource<CCmnDBMsgI> sinks_;
};

}  // namespace jvx
