// A desktop's look for one test: an application style and a light or dark
// colour scheme, as the program meets them, undone when the test ends.
//
// On Qt's Windows platform (Qt 6.8 and later) the scheme is Windows' own
// light or dark mode, asked of the platform, and the palette is the one Qt
// then gives the style ("windows11" follows the mode; "windowsvista" keeps
// a light palette). Elsewhere a dark scheme is a dark palette, as a dark
// desktop theme gives one.
#pragma once

#include <QApplication>
#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleHints>
#include <utility>

namespace vkn::testing {

// The styles of Windows that Qt picks there, on the platform that gives
// them Windows' colour scheme (elsewhere they have none to follow).
inline QStringList windowsStyles() {
  QStringList styles;
  if (QGuiApplication::platformName() != QLatin1String("windows")) {
    return styles;
  }
  const QStringList available = QStyleFactory::keys();
  for (const char* style : {"windowsvista", "windows11"}) {
    if (available.contains(QLatin1String(style), Qt::CaseInsensitive)) {
      styles << QLatin1String(style);
    }
  }
  return styles;
}

inline QPalette darkPalette() {
  QPalette dark;
  for (auto [role, color] : {std::pair{QPalette::Window, QColor(0x2d, 0x2d, 0x2d)},
                             {QPalette::WindowText, QColor(0xee, 0xee, 0xee)},
                             {QPalette::Base, QColor(0x1e, 0x1e, 0x1e)},
                             {QPalette::Text, QColor(0xf0, 0xf0, 0xf0)},
                             {QPalette::Button, QColor(0x35, 0x35, 0x35)},
                             {QPalette::ButtonText, QColor(Qt::white)}}) {
    dark.setColor(role, color);
  }
  return dark;
}

class DesktopLook {
 public:
  // Takes the style over; dark asks for a dark scheme.
  DesktopLook(QStyle* style, bool dark)
      : styleBefore_(QApplication::style()->name()), paletteBefore_(QApplication::palette()) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (QGuiApplication::platformName() == QLatin1String("windows")) {
      QGuiApplication::styleHints()->setColorScheme(dark ? Qt::ColorScheme::Dark
                                                         : Qt::ColorScheme::Light);
      QCoreApplication::processEvents();
      schemeAsked_ = true;
    }
#endif
    // A style made now sees the scheme (windows11 reads it as it is made).
    QApplication::setStyle(style != nullptr ? style : QStyleFactory::create(styleBefore_));
    if (dark && !schemeAsked_) {
      QApplication::setPalette(darkPalette());
    }
  }
  DesktopLook(const QString& style, bool dark) : DesktopLook(QStyleFactory::create(style), dark) {}
  DesktopLook(const DesktopLook&) = delete;
  DesktopLook& operator=(const DesktopLook&) = delete;
  ~DesktopLook() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (schemeAsked_) {
      QGuiApplication::styleHints()->unsetColorScheme();
      QCoreApplication::processEvents();
    }
#endif
    QApplication::setStyle(QStyleFactory::create(styleBefore_));
    QApplication::setPalette(paletteBefore_);
  }

 private:
  QString styleBefore_;
  QPalette paletteBefore_;
  bool schemeAsked_ = false;
};

}  // namespace vkn::testing
