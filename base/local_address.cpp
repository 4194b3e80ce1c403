#include "base/local_address.h"

#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace qm {

// Shared with the lookup's thread, which may outlive the object that started it.
struct LocalAddress::State {
  explicit State(Lookup l) : lookup(std::move(l)) {}
  const Lookup lookup;
  std::mutex lock;
  std::string text;
  bool running = false;
};

LocalAddress::LocalAddress(Lookup lookup) : state_(std::make_shared<State>(std::move(lookup))) {
  StartLookup();
}

LocalAddress::~LocalAddress() = default;

std::string LocalAddress::Text() {
  const std::lock_guard<std::mutex> guard(state_->lock);
  if (state_->text.empty() && !state_->running) StartLookup();
  return state_->text;
}

void LocalAddress::StartLookup() {
  // Set before the thread exists: a lookup that ends at once must find it set.
  state_->running = true;
  try {
    // Detached: a lookup that hangs must hold up neither the program nor its end.
    std::thread([state = state_] {
      std::string text = state->lookup();
      const std::lock_guard<std::mutex> guard(state->lock);
      state->text = std::move(text);
      state->running = false;
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had now: the text stays empty, and the next question tries again.
    state_->running = false;
  }
}

}  // namespace qm
