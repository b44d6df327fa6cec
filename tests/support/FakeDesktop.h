#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "Desktop.h"

namespace vkn::testing {

// Records what the game asked of the desktop and returns at once. The tick is
// fixed unless a test sets another; a test can also act while a message is
// "open" (onMessage) or the game pauses (onPause), to see what the user would
// see at that moment, or have the messages shown for real (realMessages).
class FakeDesktop final : public Desktop {
 public:
  FakeDesktop() = default;
  FakeDesktop(const FakeDesktop&) = delete;
  FakeDesktop& operator=(const FakeDesktop&) = delete;

  void showMessage(QWidget* parent, const QString& text) override {
    messages.append(text);
    events.append(QStringLiteral("message:") + text);
    if (onMessage) {
      onMessage(text);
    }
    if (realMessages) {
      realMessages->showMessage(parent, text);
    }
  }
  void pause(int milliseconds) override {
    pauses.push_back(milliseconds);
    events.append(QStringLiteral("pause:") + QString::number(milliseconds));
    if (onPause) {
      onPause(milliseconds);
    }
  }
  std::uint32_t tickCount() override { return tick; }

  void clear() {
    messages.clear();
    pauses.clear();
    events.clear();
  }

  QStringList messages;
  std::vector<int> pauses;
  QStringList events;
  std::uint32_t tick = 0;
  std::function<void(const QString&)> onMessage;
  std::function<void(int)> onPause;
  Desktop* realMessages = nullptr;
};

}  // namespace vkn::testing
