// The game as the program starts it, under a colour scheme given on the
// command line, for looking at by eye on a real window system: --dark or
// --high-contrast stand for a desktop's dark or high-contrast scheme (Qt's
// own options, such as -style windows, work as well).
#include <QApplication>
#include <QPalette>

#include "Startup.h"

namespace {

QPalette scheme(const QColor& window, const QColor& text, const QColor& base,
                const QColor& highlight) {
  QPalette palette;
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::AlternateBase, window);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, window);
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::Highlight, highlight);
  palette.setColor(QPalette::HighlightedText, Qt::black);
  palette.setColor(QPalette::ToolTipBase, base);
  palette.setColor(QPalette::ToolTipText, text);
  return palette;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (application.arguments().contains(QStringLiteral("--dark"))) {
    QApplication::setPalette(scheme(QColor(0x2d, 0x2d, 0x2d), QColor(0xee, 0xee, 0xee),
                                    QColor(0x1e, 0x1e, 0x1e), QColor(0x3d, 0xae, 0xe9)));
  } else if (application.arguments().contains(QStringLiteral("--high-contrast"))) {
    QApplication::setPalette(scheme(Qt::black, Qt::yellow, Qt::black, Qt::cyan));
  }
  vkn::prepareApplication();
  vkn::GameWindows windows;
  windows.Base.show();
  return QApplication::exec();
}
