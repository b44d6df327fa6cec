#pragma once

#include "Desktop.h"

namespace vkn {

// The real services: the game's own MessageBox (MessageBox.h), a pause that
// keeps the windows painted but swallows input, and the monotonic clock.
class QtDesktop final : public Desktop {
 public:
  void showMessage(QWidget* parent, const QString& text) override;
  void pause(int milliseconds) override;
  std::uint32_t tickCount() override;
};

}  // namespace vkn
