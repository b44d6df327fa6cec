#include "KeyHistory.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QStyleHints>
#include <QWidget>
#include <cstdint>
#include <cstring>

namespace vkn {

Q_LOGGING_CATEGORY(lcKeys, "vkn.keys", QtWarningMsg)

namespace {

// Longer than any repeat delay a desktop sets (X: 660 ms by default): a key
// still down by our account but quiet for this long was let go where we did
// not see it.
constexpr quint64 kLostReleaseMs = 1500;

}  // namespace

KeyHistory::KeyHistory(QObject* parent) : QObject(parent) {
  QCoreApplication::instance()->installEventFilter(this);
  QCoreApplication::instance()->installNativeEventFilter(this);
}

bool KeyHistory::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  // An X key release: the key's code at byte 1, the server's time (which Qt
  // gives its key events too) at byte 4. Qt may read several events before
  // it delivers the first, so a few are kept.
  constexpr std::uint8_t kKeyRelease = 3;
  constexpr qsizetype kKept = 16;
  if (eventType != "xcb_generic_event_t") {
    return false;
  }
  const auto* bytes = static_cast<const unsigned char*>(message);
  if ((bytes[0] & 0x7f) == kKeyRelease) {
    std::uint32_t time = 0;
    std::memcpy(&time, bytes + 4, sizeof time);
    QList<quint64>& releases = sentReleases_[bytes[1]];
    releases.append(time);
    if (releases.size() > kKept) {
      releases.removeFirst();
    }
  }
  return false;
}

KeyHistory& KeyHistory::instance() {
  static QPointer<KeyHistory> history;
  if (history == nullptr) {
    history = new KeyHistory(QCoreApplication::instance());
  }
  return *history;
}

quint64 KeyHistory::repeatInterval() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
  const qreal rate = QGuiApplication::styleHints()->keyboardAutoRepeatRateF();
#else
  const qreal rate = QGuiApplication::styleHints()->keyboardAutoRepeatRate();
#endif
  return rate > 0 ? static_cast<quint64>(1000 / rate) : 40;
}

bool KeyHistory::judge(const QKeyEvent& press) const {
  if (press.isAutoRepeat()) {
    return true;
  }
  const quint64 at = press.timestamp();
  const auto key = keys_.constFind(press.key());
  if (at == 0 || key == keys_.constEnd()) {
    return false;
  }
  if (key->down) {
    // Let go where Qt did not deliver it: judged from that release.
    const QList<quint64> sent = sentReleases_.value(key->scanCode);
    for (auto release = sent.crbegin(); key->scanCode != 0 && release != sent.crend(); ++release) {
      if (*release >= key->pressedAt && *release <= at) {
        return at - *release <= repeatInterval();
      }
    }
    return key->pressedAt != 0 && at <= key->pressedAt + kLostReleaseMs;
  }
  return key->releasedAt != 0 && at >= key->releasedAt && at - key->releasedAt <= repeatInterval();
}

bool KeyHistory::isRepeat(const QKeyEvent& press) const {
  if (&press == current_) {
    return currentIsRepeat_;
  }
  return judge(press);
}

void KeyHistory::ignoreRepeatsIn(QWidget* window) {
  ignoring_.insert(window);
  connect(window, &QObject::destroyed, this, [this, window] { ignoring_.remove(window); });
}

bool KeyHistory::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress: {
      // A press comes to the native window first, then to the focused
      // widget, then, while ignored, to each of its parents: it is judged
      // once, at the widget.
      const auto* parent = qobject_cast<QWidget*>(watched);
      if (parent == nullptr) {
        return false;
      }
      const auto* press = static_cast<const QKeyEvent*>(event);
      const auto* receiver = qobject_cast<QWidget*>(currentReceiver_.data());
      const bool passedOn = press == current_ && receiver != nullptr && parent != nullptr &&
                            parent != receiver && parent->isAncestorOf(receiver);
      if (!passedOn) {
        current_ = press;
        currentReceiver_ = watched;
        currentIsRepeat_ = judge(*press);
        qCDebug(lcKeys, "press of key %#x at %llu in %s: %s", press->key(),
                static_cast<unsigned long long>(press->timestamp()),
                qPrintable(watched->objectName()), currentIsRepeat_ ? "repeat" : "real");
        Key& key = keys_[press->key()];
        key.down = true;
        key.pressedAt = press->timestamp();
        key.scanCode = press->nativeScanCode();
      }
      if (currentIsRepeat_ && ignoring_.contains(parent->window())) {
        return true;
      }
      return false;
    }
    case QEvent::KeyRelease: {
      const auto* release = static_cast<const QKeyEvent*>(event);
      Key& key = keys_[release->key()];
      key.down = false;
      key.releasedAt = release->timestamp();
      qCDebug(lcKeys, "release of key %#x at %llu in %s", release->key(),
              static_cast<unsigned long long>(release->timestamp()),
              qPrintable(watched->objectName()));
      return false;
    }
    case QEvent::ApplicationDeactivate:
      // Keys are let go in other programs unseen.
      for (Key& key : keys_) {
        key.down = false;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace vkn
