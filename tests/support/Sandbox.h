#pragma once

// A temporary folder in which a copy of the game runs as an unprivileged
// user, so that permissions hold even when the tests run as root, and under
// a watchdog, so that a copy that hangs fails the test instead of blocking it.

#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace vkn::testing {

inline constexpr uid_t kNobody = 65534;

struct ChildResult {
  bool finished = false;  // false: the watchdog ended it
  int exitCode = -1;
  QStringList lines;  // its standard output
  QByteArray errors;
};

class Sandbox {
 public:
  // `program` is copied into the folder, where the user can reach it even
  // when the build tree is closed to them. The work folder "w" belongs to
  // the user.
  explicit Sandbox(const QString& program) {
    QFile::setPermissions(root_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ExeGroup | QFile::ExeOther);
    copied_ = root_.filePath(QStringLiteral("program"));
    ok_ =
        QFile::copy(program, copied_) &&
        QFile::setPermissions(copied_, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                           QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup) &&
        QDir(root_.path()).mkdir(QStringLiteral("w")) && giveToUser(work());
  }

  bool isValid() const { return ok_ && root_.isValid(); }
  static bool asRoot() { return ::geteuid() == 0; }
  QString work() const { return root_.filePath(QStringLiteral("w")); }
  QString path(const QString& name) const { return QDir(work()).filePath(name); }
  QString rootPath() const { return root_.path(); }
  QString program() const { return copied_; }

  // Hands a file or folder to the unprivileged user (when root; otherwise
  // everything already is the user's).
  static bool giveToUser(const QString& path) {
    return !asRoot() || ::lchown(QFile::encodeName(path).constData(), kNobody, kNobody) == 0;
  }

  // Runs the copied program with `arguments`, as the unprivileged user when
  // root, in front of `wrapper` (a command and its arguments that end by
  // running the rest) if given. Killed after `seconds`.
  ChildResult run(const QStringList& arguments, int seconds = 60,
                  const QStringList& wrapper = {}) const {
    QStringList command = wrapper;
    if (asRoot() && wrapper.isEmpty()) {
      command << QStringLiteral("setpriv") << QStringLiteral("--reuid=65534")
              << QStringLiteral("--regid=65534") << QStringLiteral("--clear-groups");
    }
    command << copied_ << arguments;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), work());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), work() + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), work());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(root_.path());
    child.start(command.takeFirst(), command);
    ChildResult result;
    if (!child.waitForStarted(60000)) {
      result.errors = "did not start";
      return result;
    }
    result.finished = child.waitForFinished(seconds * 1000);
    if (!result.finished) {
      child.kill();
      child.waitForFinished(10000);
    }
    result.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    result.lines = QString::fromUtf8(child.readAllStandardOutput())
                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    result.errors = child.readAllStandardError();
    return result;
  }

 private:
  QTemporaryDir root_;
  QString copied_;
  bool ok_ = false;
};

// The messages about records among the lines a copy of the game printed.
inline QStringList recordsMessages(const QStringList& lines) {
  QStringList messages;
  for (const QString& line : lines) {
    if (line.startsWith(QLatin1String("message:")) &&
        line.contains(QStringLiteral("рекорд"), Qt::CaseInsensitive)) {
      messages << line.mid(8);
    }
  }
  return messages;
}

}  // namespace vkn::testing
