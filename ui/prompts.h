#pragma once

#include <functional>
#include <optional>
#include <string>

namespace qm {

// The boxes the debug window opens, behind an interface so its buttons can be scripted.
// Nothing waits for them.
class Prompts {
 public:
  // What was entered; nothing when the user cancels or closes the box.
  using Entered = std::function<void(std::optional<std::string> text)>;

  virtual ~Prompts() = default;
  // The plain message box with one OK button.
  virtual void Message(const std::string& text) = 0;
  // The input box with OK and Cancel; entered runs once it has closed.
  virtual void InputBox(const std::string& caption, const std::string& prompt, const std::string& value,
                        Entered entered) = 0;
};

class QtPrompts : public Prompts {
 public:
  void Message(const std::string& text) override;
  void InputBox(const std::string& caption, const std::string& prompt, const std::string& value,
                Entered entered) override;
};

}  // namespace qm
