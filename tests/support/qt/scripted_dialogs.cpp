#include "tests/support/qt/scripted_dialogs.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>

namespace qm::test {

namespace {

constexpr int kHoldLimitMs = 15000;

}  // namespace

ScriptedDialogs::Step ScriptedDialogs::Next() {
  if (steps_.empty()) {
    ++unscripted;
    return Step{Answer::None, {}, {}};
  }
  Step step = std::move(steps_.front());
  steps_.pop_front();
  return step;
}

bool ScriptedDialogs::Hold(const Step& step) {
  ++open_;
  mostOpenAtOnce = std::max(mostOpenAtOnce, open_);
  if (step.until && !closedAll_ && !step.until()) {
    QEventLoop loop;
    QTimer tick;
    QElapsedTimer held;
    held.start();
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
      if (closedAll_ || step.until()) {
        loop.quit();
      } else if (held.elapsed() > kHoldLimitMs) {
        ++overran;
        loop.quit();
      }
    });
    tick.start(5);
    loop.exec();
  }
  --open_;
  return !closedAll_;
}

void ScriptedDialogs::ShowMessage(const std::string& text) {
  shown.push_back({"message", text, false});
  Hold(Next());
}

UserDialogs::Answer ScriptedDialogs::Confirm(const std::string& text, bool offerYesToAll) {
  shown.push_back({"confirm", text, offerYesToAll});
  const Step step = Next();
  return Hold(step) ? step.answer : Answer::None;
}

void ScriptedDialogs::AskDatas(std::vector<AskEntry>& entries) {
  std::string labels;
  for (std::size_t i = 0; i < entries.size(); ++i) labels += (i > 0 ? "|" : "") + entries[i].label;
  shown.push_back({"ask", labels, false});
  const Step step = Next();
  if (!Hold(step)) return;
  for (AskEntry& entry : entries) {
    const auto typed = step.typed.find(entry.name);
    if (typed != step.typed.end()) entry.value = typed->second;
  }
}

void ScriptedDialogs::CloseAll() { closedAll_ = true; }

}  // namespace qm::test
