#include <QApplication>

#include "Pictures.h"
#include "RecordsWindow.h"
#include "TBase.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // The style whose menus show radio marks beside a submenu's arrow.
  QApplication::setStyle(QStringLiteral("Fusion"));
  // Message boxes take their caption from the application's name.
  QApplication::setApplicationName(QStringLiteral("ВельмоКрестикиНолики"));
  QApplication::setWindowIcon(vkn::pictures::applicationIcon());

  vkn::TBase Base;
  vkn::TForm1 Form1(&Base);
  Base.setRecordsWindow(&Form1);

  Base.show();
  return QApplication::exec();
}
