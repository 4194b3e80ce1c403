/*
 * Answers dialogs from a queue of steps in place of a user. Each dialog call records what it would
 * show and passes a closing action to Hold, which takes the next step and starts a timer; Tick
 * polls the step's condition and then runs the action. No answer is given inside the call itself.
 * After CloseAll, dialogs are still recorded but neither open nor use up a step.
 */
#include "tests/support/qt/scripted_dialogs.h"

#include <algorithm>

namespace qm::test {

namespace {

constexpr int kTickMs = 5;
constexpr int kHoldLimitMs = 15000;

}  // namespace

ScriptedDialogs::~ScriptedDialogs() = default;

ScriptedDialogs::Step ScriptedDialogs::Next() {
  if (steps_.empty()) {
    // The dialog still closes, with Answer::None, so the run goes on and the test can check the
    // counter.
    ++unscripted;
    return Step{Answer::None, {}, {}};
  }
  Step step = std::move(steps_.front());
  steps_.pop_front();
  return step;
}

void ScriptedDialogs::Hold(std::function<void(const Step& step)> close) {
  if (closedAll_) return;
  auto open = std::make_unique<Open>();
  open->step = Next();
  open->close = std::move(close);
  Open* const held = open.get();
  // The raw pointer stays valid while open_ grows, because each Open lives on the heap.
  QObject::connect(&held->tick, &QTimer::timeout, [this, held] { Tick(held); });
  // The first look at the next turn of the event loop, as a real dialog answers at the earliest.
  held->held.start();
  held->tick.start(0);
  open_.push_back(std::move(open));
  mostOpenAtOnce = std::max(mostOpenAtOnce, static_cast<int>(open_.size()));
}

void ScriptedDialogs::Tick(Open* open) {
  open->tick.setInterval(kTickMs);
  // Past 15 seconds the condition is not asked again: the dialog closes with its scripted answer
  // and overran counts it.
  const bool overrun = open->held.elapsed() > kHoldLimitMs;
  if (open->step.until && !overrun && !open->step.until()) return;
  if (overrun) ++overran;
  // Taken out first: what the answer does may open the next dialog.
  const auto at = std::find_if(open_.begin(), open_.end(), [open](const auto& o) { return o.get() == open; });
  if (at == open_.end()) return;
  const std::unique_ptr<Open> closing = std::move(*at);
  open_.erase(at);
  closing->tick.stop();
  closing->close(closing->step);
}

void ScriptedDialogs::ShowMessage(const std::string& text, Closed closed) {
  shown.push_back({"message", text, false});
  Hold([closed = std::move(closed)](const Step&) { closed(); });
}

void ScriptedDialogs::Confirm(const std::string& text, bool offerYesToAll, Answered answered) {
  shown.push_back({"confirm", text, offerYesToAll});
  Hold([answered = std::move(answered)](const Step& step) { answered(step.answer); });
}

void ScriptedDialogs::AskDatas(std::vector<AskEntry> entries, Typed typed) {
  std::string labels;
  for (std::size_t i = 0; i < entries.size(); ++i) labels += (i > 0 ? "|" : "") + entries[i].label;
  shown.push_back({"ask", labels, false});
  Hold([entries = std::move(entries), typed = std::move(typed)](const Step& step) mutable {
    for (AskEntry& entry : entries) {
      const auto value = step.typed.find(entry.name);
      // An entry the step does not name keeps the value it came with.
      if (value != step.typed.end()) entry.value = value->second;
    }
    typed(std::move(entries));
  });
}

void ScriptedDialogs::CloseAll() {
  closedAll_ = true;
  // Unanswered, as shut-down ends them. Not deleted here: a condition may be running.
  for (const std::unique_ptr<Open>& open : open_) open->tick.stop();
}

}  // namespace qm::test
