#pragma once

#include <functional>
#include <memory>
#include <string>

namespace qm {

// The workstation's own address (LocalIP) for the texts that name it. The host lookup
// behind it can wait many seconds for a name server that does not answer, so it runs on a
// thread of its own, once at the start: asking for the text never waits.
class LocalAddress {
 public:
  using Lookup = std::function<std::string()>;

  // Starts the lookup at once.
  explicit LocalAddress(Lookup lookup);
  // Does not wait for a lookup still running; its result is dropped.
  ~LocalAddress();
  LocalAddress(const LocalAddress&) = delete;
  LocalAddress& operator=(const LocalAddress&) = delete;

  // What the last finished lookup gave: empty while the first one runs, and when it found
  // nothing. In that case asking starts another lookup, one at a time, so that a name that
  // becomes known later (a network that came up after the start) is found.
  std::string Text();

 private:
  struct State;
  // With the lock held, or before any lookup runs.
  void StartLookup();

  std::shared_ptr<State> state_;
};

}  // namespace qm
