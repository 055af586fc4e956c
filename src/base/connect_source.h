// Change notification: a source calls the sinks that are connected to it, in the order in which
// they were connected. Neither keeps the other alive, and either may end first. For one thread.

#pragma once

#include <cstddef>
#include <vector>

namespace jvx {

class CConnectSourceV;

// A sink's connection to at most one source. It disconnects when it ends.
class ConnectLinkBase {
 public:
  ConnectLinkBase(const ConnectLinkBase&) = delete;
  ConnectLinkBase& operator=(const ConnectLinkBase&) = delete;

  bool IsConnected() const { return source_ != nullptr; }
  void Disconnect();

 protected:
  ConnectLinkBase() = default;
  ~ConnectLinkBase() { Disconnect(); }

 private:
  friend class CConnectSourceV;

  CConnectSourceV* source_ = nullptr;
};

// Usually a member of its sink.
template <typename Sink>
class ConnectLink final : public ConnectLinkBase {
 public:
  explicit ConnectLink(Sink* sink) : sink_(sink) {}

  Sink& sink() const { return *sink_; }

 private:
  Sink* sink_;
};

// The part of a source that does not depend on the type of its sinks.
class CConnectSourceV {
 public:
  CConnectSourceV(const CConnectSourceV&) = delete;
  CConnectSourceV& operator=(const CConnectSourceV&) = delete;

 protected:
  // One call of Broadcast. A nested one carries on from where the outer one is, and ends both.
  class Walk {
   public:
    explicit Walk(CConnectSourceV& source);
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    ~Walk() { source_.running_ = false; }

    ConnectLinkBase* Next();

   private:
    CConnectSourceV& source_;
  };

  CConnectSourceV() = default;
  ~CConnectSourceV();

  void Connect(ConnectLinkBase& link);

 private:
  friend class ConnectLinkBase;

  void Disconnect(ConnectLinkBase& link);

  std::vector<ConnectLinkBase*> links_;
  bool running_ = false;
  size_t next_ = 0;  // the link that a running broadcast calls next
};

template <typename Sink>
class CConnectSource : public CConnectSourceV {
 public:
  CConnectSource() = default;

  // Takes the link from any source that it is on, and puts it last.
  void Connect(ConnectLink<Sink>& link) { CConnectSourceV::Connect(link); }

  // Calls `notice` of every sink. A sink may connect and disconnect links meanwhile, and those that
  // it connects are reached too; it must not destroy the source.
  void Broadcast(void (Sink::*notice)()) {
    Walk walk(*this);
    while (ConnectLinkBase* link = walk.Next()) {
      (static_cast<ConnectLink<Sink>*>(link)->sink().*notice)();
    }
  }
};

}  // namespace jvx
