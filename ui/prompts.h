#pragma once

#include <optional>
#include <string>

namespace qm {

// The boxes the debug window opens, behind an interface so its buttons can be scripted.
class Prompts {
 public:
  virtual ~Prompts() = default;
  // The plain message box with one OK button; nothing waits for it.
  virtual void Message(const std::string& text) = 0;
  // The input box with OK and Cancel; nothing when the user cancels or closes it.
  virtual std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                              const std::string& value) = 0;
};

class QtPrompts : public Prompts {
 public:
  void Message(const std::string& text) override;
  std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                      const std::string& value) override;
};

}  // namespace qm
