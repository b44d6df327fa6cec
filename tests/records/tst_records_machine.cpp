// The records file on a real machine: special files in its place, links,
// owners and permissions, a folder that takes no new file, a full disk, a
// huge file. Each case runs the real windows in a copy of the game (as an
// unprivileged user when the tests run as root), under a watchdog.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <QtTest>
#include <csignal>

#include "Journals.h"
#include "LoadRecords.h"
#include "RecordFixture.h"
#include "RecordsFile.h"
#include "RecordsJournal.h"
#include "Sandbox.h"
#include "UnbookedFiles.h"

using vkn::testing::ChildResult;
using vkn::testing::record;
using vkn::testing::Sandbox;

namespace {

const QString kPlayer = QStringLiteral(VKN_RECORDS_PLAYER);
const QString kBooker = QStringLiteral(VKN_RECORDS_BOOKER);
const QString kName = QStringLiteral("records.dat");
const QString kUnreadable = QStringLiteral("нет доступа к файлу рекордов!");
const QString kSaveFailed = QStringLiteral("ошибка сохранения рекордов!");
const QString kResetFailed = QStringLiteral("ошибка очистки рекордов!");

enum class Thing {
  Fifo,
  Socket,
  Device,
  LinkToFifo,
  LinkToSocket,
  LinkToDevice,
  DanglingLink,
  Directory,
  LinkToDirectory,
  Unreadable,
  ReadOnly,
};

QByteArray encoded(const QString& path) {
  return QFile::encodeName(path);
}

// Runs `script` (sh) as root in a mount namespace of its own, so that what
// it mounts goes when it ends: its arguments are `arguments`, then the path
// of the game copied into `box`. It exits with 90 where it cannot mount,
// and so does the whole run where no such namespace can be made (in a
// chroot whose root is no mount point, `unshare` refuses the propagation).
ChildResult withPrivateMounts(const Sandbox& box, const QString& script,
                              const QStringList& arguments) {
  const QStringList unshare{QStringLiteral("unshare"), QStringLiteral("-m"),
                            QStringLiteral("--propagation"), QStringLiteral("private")};
  const ChildResult probe = box.run({}, 60, unshare + QStringList{QStringLiteral("true")});
  if (probe.finished && probe.exitCode != 0) {
    return {true, 90, {}, probe.errors};
  }
  QStringList wrapper = unshare;
  wrapper << QStringLiteral("sh") << QStringLiteral("-c") << script << QStringLiteral("sh")
          << arguments;
  return box.run({}, 60, wrapper);
}

// The lines of a text file a script wrote.
QStringList linesOf(const QString& path) {
  return QString::fromUtf8(vkn::testing::readFile(path))
      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Makes `thing` at `path`; an empty text when done, else why it cannot be.
QString make(Thing thing, const QString& path) {
  const QByteArray name = encoded(path);
  switch (thing) {
    case Thing::Fifo:
      return ::mkfifo(name.constData(), 0666) == 0 ? QString() : QStringLiteral("mkfifo failed");
    case Thing::Socket: {
      const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      if (sock < 0 || static_cast<std::size_t>(name.size()) >= sizeof address.sun_path) {
        return QStringLiteral("no socket");
      }
      std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
      const bool bound = ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      ::close(sock);
      return bound ? QString() : QStringLiteral("cannot bind a socket");
    }
    case Thing::Device: {
      struct stat null {};
      if (::stat("/dev/null", &null) != 0 ||
          ::mknod(name.constData(), S_IFCHR | 0666, null.st_rdev) != 0) {
        return QStringLiteral("cannot make a device node here (needs root with CAP_MKNOD)");
      }
      return {};
    }
    case Thing::LinkToFifo:
    case Thing::LinkToSocket:
    case Thing::LinkToDevice:
    case Thing::LinkToDirectory: {
      const Thing target = thing == Thing::LinkToFifo     ? Thing::Fifo
                           : thing == Thing::LinkToSocket ? Thing::Socket
                           : thing == Thing::LinkToDevice ? Thing::Device
                                                          : Thing::Directory;
      const QString targetPath = path + QStringLiteral(".target");
      if (QString why = make(target, targetPath); !why.isEmpty()) {
        return why;
      }
      return ::symlink("records.dat.target", name.constData()) == 0 ? QString()
                                                                    : QStringLiteral("no symlink");
    }
    case Thing::DanglingLink:
      return ::symlink("nowhere.dat", name.constData()) == 0 ? QString()
                                                             : QStringLiteral("no symlink");
    case Thing::Directory:
      return QDir().mkdir(path) && Sandbox::giveToUser(path) ? QString()
                                                             : QStringLiteral("no mkdir");
    case Thing::Unreadable:
    case Thing::ReadOnly:
      if (!vkn::testing::writeFile(path, record("Игрок 1", 3, 0, 0)) ||
          !Sandbox::giveToUser(path) ||
          ::chmod(name.constData(), thing == Thing::Unreadable ? 0000 : 0444) != 0) {
        return QStringLiteral("cannot make the file");
      }
      return {};
  }
  return QStringLiteral("?");
}

// Everything about a path that a write or a replace would change.
QString describe(const QString& path) {
  const QByteArray name = encoded(path);
  struct stat info {};
  if (::lstat(name.constData(), &info) != 0) {
    return QStringLiteral("none");
  }
  QString text = QStringLiteral("mode %1 ino %2 owner %3:%4 size %5 mtime %6.%7")
                     .arg(info.st_mode, 0, 8)
                     .arg(info.st_ino)
                     .arg(info.st_uid)
                     .arg(info.st_gid)
                     .arg(info.st_size)
                     .arg(info.st_mtim.tv_sec)
                     .arg(info.st_mtim.tv_nsec);
  if (S_ISLNK(info.st_mode)) {
    char target[256] = {};
    const ssize_t length = ::readlink(name.constData(), target, sizeof target - 1);
    text += QStringLiteral(" -> %1 (%2)")
                .arg(QString::fromLocal8Bit(target, static_cast<int>(std::max<ssize_t>(length, 0))),
                     describe(QFileInfo(path).dir().filePath(QString::fromLocal8Bit(target))));
  } else if (S_ISREG(info.st_mode)) {
    text += QStringLiteral(" bytes ") + QString::fromLatin1(vkn::testing::readFile(path).toHex());
  }
  return text;
}

}  // namespace

Q_DECLARE_METATYPE(Thing)

class RecordsMachineTest : public QObject {
  Q_OBJECT

 private slots:
  // Something other than a regular file by the records file's name: no copy
  // of the game hangs on it, the messages are the ones for a file that cannot
  // be read (a folder counts as no file for the window), and the thing is
  // never written or replaced.
  void specialFiles_data() {
    QTest::addColumn<Thing>("thing");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("messages");
    const struct {
      const char* name;
      Thing thing;
      bool windowMessage;
    } things[] = {
        {"FIFO", Thing::Fifo, true},
        {"socket", Thing::Socket, true},
        {"device", Thing::Device, true},
        {"link to a FIFO", Thing::LinkToFifo, true},
        {"link to a socket", Thing::LinkToSocket, true},
        {"link to a device", Thing::LinkToDevice, true},
        {"dangling link", Thing::DanglingLink, true},
        {"folder", Thing::Directory, false},
        {"link to a folder", Thing::LinkToDirectory, false},
        {"unreadable file", Thing::Unreadable, true},
        {"read-only file", Thing::ReadOnly, false},
    };
    for (const auto& [name, thing, windowMessage] : things) {
      const QStringList atStart = windowMessage ? QStringList{kUnreadable} : QStringList();
      QTest::addRow("%s, start-up", name) << thing << "startup" << atStart;
      QTest::addRow("%s, round end", name)
          << thing << "round" << atStart + QStringList{kSaveFailed};
      QTest::addRow("%s, reset", name) << thing << "reset" << atStart + QStringList{kResetFailed};
      QTest::addRow("%s, trophy", name) << thing << "trophy" << atStart + atStart;
    }
  }

  void specialFiles() {
    QFETCH(Thing, thing);
    QFETCH(QString, action);
    QFETCH(QStringList, messages);
    if (!Sandbox::asRoot() && (thing == Thing::Device || thing == Thing::LinkToDevice)) {
      QSKIP("a device node can only be made as root");
    }
    Sandbox box(kPlayer);
    QVERIFY(box.isValid());
    const QString path = box.path(kName);
    if (const QString why = make(thing, path); !why.isEmpty()) {
      QSKIP(qPrintable(why));
    }
    const QString before = describe(path);
    const QStringList entries = vkn::testing::entries(box.work());

    const ChildResult result = box.run({box.work(), action}, 30);
    QVERIFY2(result.finished, "the game hung");
    QVERIFY2(result.exitCode == 0, result.errors.constData());
    QCOMPARE(vkn::testing::recordsMessages(result.lines), messages);
    QCOMPARE(describe(path), before);
    QCOMPARE(vkn::testing::entries(box.work()), entries);
  }

  // A save by root keeps the owner, group and permission bits of the file.
  void saveByRootKeepsOwnerAndMode() {
    if (!Sandbox::asRoot()) {
      QSKIP("only root can make a file that belongs to another user");
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(kName);
    QVERIFY(vkn::testing::writeFile(path, record("Игрок 1", 1, 0, 0) + record("Игрок 2", 0, 1, 0)));
    QCOMPARE(::chown(encoded(path).constData(), vkn::testing::kNobody, vkn::testing::kNobody + 1),
             0);
    QCOMPARE(::chmod(encoded(path).constData(), 0640), 0);

    QVERIFY(vkn::RecordsFile(path).save(vkn::RoundResult::Draw, QStringLiteral("Игрок 1"),
                                        QStringLiteral("Игрок 2")));
    struct stat info {};
    QCOMPARE(::stat(encoded(path).constData(), &info), 0);
    QCOMPARE(info.st_uid, vkn::testing::kNobody);
    QCOMPARE(info.st_gid, vkn::testing::kNobody + 1);
    QCOMPARE(info.st_mode & 07777, mode_t{0640});
    QCOMPARE(vkn::testing::readFile(path), record("Игрок 1", 1, 0, 1) + record("Игрок 2", 0, 1, 1));
    QCOMPARE(vkn::testing::entries(dir.path()), QStringList{kName});
  }

  // Where a new file cannot be put in the old one's place as it was, the
  // update is written in place: the same file, the round booked.
  void inPlaceWhereNoCopyCanBeMade_data() {
    QTest::addColumn<bool>("folderClosed");  // the folder is root's, not the user's
    QTest::addColumn<bool>("fileOfRoot");    // the file is root's, writable by all
    QTest::newRow("folder takes no new file") << true << false;
    QTest::newRow("file of another owner") << false << true;
  }

  void inPlaceWhereNoCopyCanBeMade() {
    QFETCH(bool, folderClosed);
    QFETCH(bool, fileOfRoot);
    if (!Sandbox::asRoot()) {
      QSKIP("needs root to hand the folder and file to another user");
    }
    Sandbox box(kPlayer);
    QVERIFY(box.isValid());
    const QString path = box.path(kName);
    QVERIFY(vkn::testing::writeFile(path, record("Игрок 1", 4, 0, 0)));
    QCOMPARE(::chmod(encoded(path).constData(), 0666), 0);
    if (!fileOfRoot) {
      QVERIFY(Sandbox::giveToUser(path));
    }
    if (folderClosed) {
      QCOMPARE(::chown(encoded(box.work()).constData(), 0, 0), 0);
      QCOMPARE(::chmod(encoded(box.work()).constData(), 0755), 0);
    }
    struct stat before {};
    QCOMPARE(::stat(encoded(path).constData(), &before), 0);

    const ChildResult result = box.run({box.work(), QStringLiteral("round")}, 30);
    QVERIFY2(result.finished, "the game hung");
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(vkn::testing::recordsMessages(result.lines), QStringList());
    QCOMPARE(vkn::testing::readFile(path), record("Игрок 1", 5, 0, 0) + record("Игрок 2", 0, 1, 0));
    struct stat after {};
    QCOMPARE(::stat(encoded(path).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(vkn::testing::entries(box.work()), QStringList{kName});
  }

  // A disk with no room for a second copy: the update is written in place.
  void inPlaceWhenTheDiskIsFull() {
    if (!Sandbox::asRoot()) {
      QSKIP("mounting a small tmpfs needs root");
    }
    Sandbox box(kPlayer);
    QVERIFY(box.isValid());
    // 40 KB of records, the players' among them, on a 64 KB tmpfs filled up.
    QByteArray records = record("Игрок 1", 1, 0, 0) + record("Игрок 2", 0, 1, 0);
    while (records.size() < 40000) {
      records += record("Другой", 1, 1, 1);
    }
    const QString staged = box.rootPath() + QStringLiteral("/staged.dat");
    QVERIFY(vkn::testing::writeFile(staged, records));
    const QString mount = box.work() + QStringLiteral("/m");
    QVERIFY(QDir().mkdir(mount));
    const QString result = box.rootPath() + QStringLiteral("/result");
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=64k,mode=0777 tmpfs \"$1\" || exit 90\n"
        "cp \"$2\" \"$1/records.dat\" || exit 91\n"
        "dd if=/dev/zero of=\"$1/filler\" bs=4096 2>/dev/null\n"
        "\"$4\" \"$1\" round > \"$3.out\"; code=$?\n"
        "cp \"$1/records.dat\" \"$3.dat\"; ls -A \"$1\" > \"$3.list\"\n"
        "exit $code\n");
    const ChildResult ran = withPrivateMounts(box, script, {mount, staged, result});
    QVERIFY2(ran.finished, "the game hung");
    if (ran.exitCode == 90) {
      QSKIP("no tmpfs can be mounted here (no private mount namespace)");
    }
    QCOMPARE(ran.exitCode, 0);
    QCOMPARE(vkn::testing::recordsMessages(linesOf(result + QStringLiteral(".out"))),
             QStringList());
    QByteArray expected = records;
    expected.replace(0, 88, record("Игрок 1", 2, 0, 0) + record("Игрок 2", 0, 2, 0));
    QVERIFY(vkn::testing::readFile(result + QStringLiteral(".dat")) == expected);
    QCOMPARE(linesOf(result + QStringLiteral(".list")),
             (QStringList{QStringLiteral("filler"), kName}));
  }

  // A records file that is a mount of its own (a container's single-file
  // volume) cannot be renamed over: the round and the reset are written in
  // place, into the mounted file (a reset keeps the row of "Игрок 1").
  void bindMountedFile_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("round") << QStringLiteral("round")
                           << record("Игрок 1", 4, 0, 0) + record("Другой", 1, 1, 1) +
                                  record("Игрок 2", 0, 1, 0);
    QTest::newRow("reset") << QStringLiteral("reset") << record("Игрок 1", 0, 0, 0);
  }

  void bindMountedFile() {
    QFETCH(QString, action);
    QFETCH(QByteArray, expected);
    if (!Sandbox::asRoot()) {
      QSKIP("a bind mount needs root");
    }
    Sandbox box(kPlayer);
    QVERIFY(box.isValid());
    const QString volume = box.rootPath() + QStringLiteral("/volume.dat");
    QVERIFY(
        vkn::testing::writeFile(volume, record("Игрок 1", 3, 0, 0) + record("Другой", 1, 1, 1)));
    QVERIFY(vkn::testing::writeFile(box.path(kName), QByteArray()));
    const QString result = box.rootPath() + QStringLiteral("/result");
    const QString script = QStringLiteral(
        "mount --bind \"$2\" \"$1/records.dat\" || exit 90\n"
        "\"$5\" \"$1\" \"$4\" > \"$3.out\"; code=$?\n"
        "ls -A \"$1\" > \"$3.list\"\n"
        "exit $code\n");
    const ChildResult ran = withPrivateMounts(box, script, {box.work(), volume, result, action});
    QVERIFY2(ran.finished, "the game hung");
    if (ran.exitCode == 90) {
      QSKIP("no bind mount can be made here (no private mount namespace)");
    }
    QCOMPARE(ran.exitCode, 0);
    QCOMPARE(vkn::testing::recordsMessages(linesOf(result + QStringLiteral(".out"))),
             QStringList());
    QCOMPARE(vkn::testing::readFile(volume), expected);
    QCOMPARE(linesOf(result + QStringLiteral(".list")), QStringList{kName});
  }

  // A signal to end (a desktop logging out, Ctrl+C, a closed terminal) ends
  // the game the orderly way: a round whose booking waits for another copy's
  // lock when the signal comes is booked once the lock is free, and then
  // the game ends with code 0, leaving nothing beside the file.
  void signalEndsTheGameInOrder_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("duringTheSave");
    QTest::newRow("SIGTERM during the save") << int{SIGTERM} << true;
    QTest::newRow("SIGINT during the save") << int{SIGINT} << true;
    QTest::newRow("SIGHUP when idle") << int{SIGHUP} << false;
  }

  void signalEndsTheGameInOrder() {
    QFETCH(int, signal);
    QFETCH(bool, duringTheSave);
    QTemporaryDir dir;
    const QString path = dir.filePath(kName);
    QVERIFY(vkn::testing::writeFile(path, record("Игрок 1", 4, 0, 0) + record("Игрок 2", 0, 4, 0)));
    QProcess holder;
    if (duringTheSave) {
      holder.start(kBooker, {path, QStringLiteral("hold")});
      QVERIFY(holder.waitForReadyRead(30000));
      QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("locked"));
    }
    QProcess game;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    game.setProcessEnvironment(environment);
    game.start(kPlayer, {dir.path(), QStringLiteral("serve")});
    const QByteArray word = duringTheSave ? "waiting" : "played";
    QByteArray said;
    while (!said.contains(word) && game.waitForReadyRead(30000)) {
      said += game.readAllStandardOutput();
    }
    QVERIFY2(said.contains(word), said.constData());
    QCOMPARE(::kill(static_cast<pid_t>(game.processId()), signal), 0);
    if (duringTheSave) {
      holder.kill();
      QVERIFY(holder.waitForFinished(30000));
    }
    const bool ended = game.waitForFinished(30000);
    if (!ended) {
      game.kill();
      game.waitForFinished(10000);
    }
    QVERIFY2(ended, "the game did not end");
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), 0);
    said += game.readAllStandardOutput();
    const QStringList lines = QString::fromUtf8(said).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(vkn::testing::recordsMessages(lines), QStringList());
    QVERIFY2(lines.contains(QStringLiteral("done")), said.constData());
    QCOMPARE(vkn::testing::readFile(path), record("Игрок 1", 5, 0, 0) + record("Игрок 2", 0, 5, 0));
    QCOMPARE(vkn::testing::entries(dir.path()), QStringList{kName});
  }

  // A round still unbooked as the game ends (another copy holds the lock
  // throughout) is kept beside the file; once the lock is free, the next
  // start of the game books it, once, even with two copies starting at once.
  void roundKeptAtTheEndIsBookedOnce() {
    QTemporaryDir dir;
    const QString path = dir.filePath(kName);
    const QByteArray before = record("Игрок 1", 4, 0, 0) + record("Игрок 2", 0, 4, 0);
    QVERIFY(vkn::testing::writeFile(path, before));
    QProcess holder;
    holder.start(kBooker, {path, QStringLiteral("hold")});
    QVERIFY(holder.waitForReadyRead(30000));
    QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("locked"));

    QProcess quitting;
    startGame(quitting, dir.path(), QStringLiteral("quit"));
    QVERIFY(quitting.waitForFinished(60000));
    QCOMPARE(quitting.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(quitting.readAllStandardOutput())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(vkn::testing::recordsMessages(lines), QStringList{kSaveFailed});
    QCOMPARE(vkn::testing::readFile(path), before);
    QCOMPARE(
        vkn::testing::entries(dir.path()).filter(QStringLiteral("records.dat.pending-")).size(), 1);

    holder.kill();
    QVERIFY(holder.waitForFinished(30000));
    QProcess first;
    QProcess second;
    startGame(first, dir.path(), QStringLiteral("startup"));
    startGame(second, dir.path(), QStringLiteral("startup"));
    for (QProcess* copy : {&first, &second}) {
      QVERIFY(copy->waitForFinished(60000));
      QCOMPARE(copy->exitCode(), 0);
    }
    QCOMPARE(vkn::testing::readFile(path), record("Игрок 1", 5, 0, 0) + record("Игрок 2", 0, 5, 0));
    QCOMPARE(vkn::testing::entries(dir.path()), QStringList{kName});
  }

  // A copy of the game killed outright (SIGKILL) while it books round after
  // round into a file reached from two folders (hard links), which it writes
  // where it lies; the copies take turns at the two folders, and each next
  // opening is through the other folder: it finds each round whole, player
  // 1's win and player 2's loss together, in both names of the file, and no
  // journal left. VKN_KILLS sets how many kills (10 unless set).
  // tests/records/kill_loop.sh kills at random moments instead, by hand.
  void killedWhileBookingInPlace() {
    QTemporaryDir dir;
    const QString folders[] = {dir.filePath(QStringLiteral("a")),
                               dir.filePath(QStringLiteral("b"))};
    for (const QString& folder : folders) {
      QVERIFY(QDir().mkdir(folder));
    }
    const QString paths[] = {folders[0] + QLatin1Char('/') + kName,
                             folders[1] + QLatin1Char('/') + kName};
    QByteArray records = record("Игрок 1", 0, 0, 0);
    for (int i = 1; i < 19999; ++i) {
      records += record("Другой", 1, 1, 1);
    }
    records += record("Игрок 2", 0, 0, 0);
    QVERIFY(vkn::testing::writeFile(paths[0], records));
    QCOMPARE(::link(encoded(paths[0]).constData(), encoded(paths[1]).constData()), 0);
    if (!vkn::testing::keepsNotes(dir.path())) {
      QSKIP("this file system keeps no notes with a file: a file of two names is not written");
    }
    const int kills =
        qEnvironmentVariableIsSet("VKN_KILLS") ? qEnvironmentVariableIntValue("VKN_KILLS") : 10;
    int half = 0;
    int played = 0;
    int behind = 0;  // how many losses of player 2 are missing: changes at a half round
    for (int kill = 0; kill < kills; ++kill) {
      QProcess game;
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
      game.setProcessEnvironment(environment);
      game.start(kPlayer, {folders[kill % 2], QStringLiteral("rounds")});
      // Killed in the midst of the round after the first, second or third.
      const QByteArray word = "played " + QByteArray::number(1 + kill % 3) + "\n";
      QByteArray said;
      while (!said.contains(word) && game.waitForReadyRead(30000)) {
        said += game.readAllStandardOutput();
      }
      game.kill();
      QVERIFY(game.waitForFinished(30000));
      QVERIFY2(said.contains(word), said.constData());

      const QString& next = paths[(kill + 1) % 2];
      const vkn::testing::LoadedRecords loaded = vkn::testing::loadRecords(next);
      QCOMPARE(loaded.state, vkn::RecordsFileState::Read);
      QCOMPARE(loaded.records.size(), std::size_t(20000));
      const vkn::TRecordEntry& first = loaded.records.front();
      const vkn::TRecordEntry& last = loaded.records.back();
      QCOMPARE(first.name(), QStringLiteral("Игрок 1"));
      QCOMPARE(last.name(), QStringLiteral("Игрок 2"));
      half += first.Wins - last.Losses != behind ? 1 : 0;
      behind = first.Wins - last.Losses;
      played = first.Wins;
      QCOMPARE(vkn::testing::readFile(paths[0]), vkn::testing::readFile(paths[1]));
      QVERIFY(!vkn::testing::journalLeft(next));
      for (const QString& folder : folders) {
        QCOMPARE(vkn::testing::entries(folder), QStringList{kName});
      }
    }
    qInfo("%d kills, %d rounds booked, %d half rounds", kills, played, half);
    QCOMPARE(half, 0);
  }

  // One file bind-mounted into two folders, as into two containers: a copy
  // killed in the midst of its update through one mount (its journal on
  // disk, or its first write into the file made), then a copy at the other
  // books a round against a name new to the file or one it holds, then the
  // first folder's next start; or, the first container gone, the file
  // mounted into a fresh folder and a copy started there. Every round lands
  // whole, once, with no journal left.
  void oneFileMountedInTwoFolders_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("bobKnown");
    QTest::addColumn<bool>("fresh");
    QTest::newRow("killed after its journal, a new name") << "journaled" << false << false;
    QTest::newRow("killed after its first write, a new name") << "in-place" << false << false;
    QTest::newRow("killed after its journal, a name the file holds")
        << "journaled" << true << false;
    QTest::newRow("killed after its first write, a name the file holds")
        << "in-place" << true << false;
    QTest::newRow("killed after its first write, then a fresh folder")
        << "in-place" << false << true;
  }

  void oneFileMountedInTwoFolders() {
    QFETCH(QString, step);
    QFETCH(bool, bobKnown);
    QFETCH(bool, fresh);
    if (!Sandbox::asRoot()) {
      QSKIP("a bind mount needs root");
    }
    Sandbox box(kPlayer);
    QVERIFY(box.isValid());
    const QString volume = box.rootPath() + QStringLiteral("/volume.dat");
    QByteArray before = record("Игрок 1", 3, 0, 0);
    for (int i = 1; i < 4999; ++i) {
      before += record("Другой", 1, 1, 1);
    }
    before += record("Игрок 2", 0, 3, 0);
    if (bobKnown) {
      before += record("Bob", 2, 2, 2);
    }
    QVERIFY(vkn::testing::writeFile(volume, before));
    if (!vkn::testing::keepsNotes(box.rootPath())) {
      QSKIP("this file system keeps no notes with a file: a file of two mounts is not written");
    }
    const QString result = box.rootPath() + QStringLiteral("/result");
    const QString script = QStringLiteral(
        "w=$1 vol=$2 out=$3 step=$4 fresh=$5 booker=$6\n"
        "for f in a b c; do mkdir -p \"$w/$f\" && : > \"$w/$f/records.dat\" || exit 91; done\n"
        "mount --bind \"$vol\" \"$w/a/records.dat\" || exit 90\n"
        "mount --bind \"$vol\" \"$w/b/records.dat\" || exit 90\n"
        "mkfifo \"$out.fifo\" || exit 91\n"
        "\"$booker\" \"$w/a/records.dat\" stop-at \"$step\" 'Игрок 1' 'Игрок 2' > \"$out.fifo\" &\n"
        "pid=$!\n"
        "read -r word < \"$out.fifo\"\n"
        "kill -9 $pid; wait $pid 2>/dev/null\n"
        "echo \"$word\" > \"$out.word\"\n"
        "if [ \"$fresh\" = 1 ]; then\n"
        "  umount \"$w/a/records.dat\" \"$w/b/records.dat\" || exit 92\n"
        "  mount --bind \"$vol\" \"$w/c/records.dat\" || exit 92\n"
        "  \"$booker\" \"$w/c/records.dat\" start > \"$out.start\" || exit 93\n"
        "else\n"
        "  \"$booker\" \"$w/b/records.dat\" book 'Игрок 1' Bob 1 || exit 93\n"
        "  \"$booker\" \"$w/a/records.dat\" start > \"$out.start\" || exit 93\n"
        "fi\n"
        "ls -A \"$w/a\" \"$w/b\" \"$w/c\" > \"$out.list\"\n");
    const ChildResult ran =
        withPrivateMounts(box, script,
                          {box.work(), volume, result, step,
                           fresh ? QStringLiteral("1") : QStringLiteral("0"), kBooker});
    QVERIFY2(ran.finished, "a copy hung");
    if (ran.exitCode == 90) {
      QSKIP("no bind mount can be made here (no private mount namespace)");
    }
    QVERIFY2(ran.exitCode == 0, ran.errors.constData());
    QCOMPARE(vkn::testing::readFile(result + QStringLiteral(".word")).trimmed(), step.toUtf8());
    QCOMPARE(linesOf(result + QStringLiteral(".start")), QStringList());  // no problem met

    const vkn::testing::LoadedRecords loaded = vkn::testing::loadRecords(volume);
    QCOMPARE(loaded.records.front().Wins, fresh ? 4 : 5);
    QCOMPARE(loaded.records[4999].Losses, 4);
    if (fresh) {
      QCOMPARE(loaded.records.size(), std::size_t(5000));
    } else {
      QCOMPARE(loaded.records.size(), std::size_t(5001));
      QCOMPARE(loaded.records.back().name(), QStringLiteral("Bob"));
      QCOMPARE(loaded.records.back().Losses, bobKnown ? 3 : 1);
    }
    QVERIFY(!vkn::testing::journalLeft(volume));
    QCOMPARE(linesOf(result + QStringLiteral(".list")).filter(QStringLiteral("records.dat.")),
             QStringList());
  }

  // On a real file system (ext4, committing its own journal only every ten
  // minutes, so that only the game's syncs put anything on disk), the disk
  // as a power cut would leave it right after each save returns: the round
  // is there, whether the file was replaced or written where it lies
  // (through a second name), and so are rounds kept as a copy ended, and
  // once booked by the next start, they are in the file and their kept file
  // is gone.
  void savedRoundsAreOnTheDisk() {
    if (!Sandbox::asRoot()) {
      QSKIP("mounting a file system image needs root");
    }
    Sandbox box(kPlayer);
    QVERIFY(box.isValid());
    const QString staged = box.rootPath() + QStringLiteral("/staged.dat");
    QVERIFY(
        vkn::testing::writeFile(staged, record("Игрок 1", 1, 0, 0) + record("Игрок 2", 0, 1, 0)));
    const QString result = box.rootPath() + QStringLiteral("/disk");
    const QString script = QStringLiteral(
        "out=$1 staged=$2 booker=$3 m=$1.mnt\n"
        "command -v mkfs.ext4 >/dev/null || exit 89\n"
        "truncate -s 32M \"$out.img\" && mkfs.ext4 -q -F \"$out.img\" >/dev/null 2>&1 || exit 89\n"
        "mkdir -p \"$m\" && mount -o loop,commit=600 \"$out.img\" \"$m\" || exit 90\n"
        "cp \"$staged\" \"$m/records.dat\" && sync || exit 91\n"
        "snap() { cp --sparse=always \"$out.img\" \"$out.$1.img\"; }\n"
        "\"$booker\" \"$m/records.dat\" book 'Игрок 1' 'Игрок 2' 1 && snap 1 || exit 92\n"
        "\"$booker\" \"$m/records.dat\" keep 'Игрок 1' 'Гость' && snap 2 || exit 92\n"
        "\"$booker\" \"$m/records.dat\" start >/dev/null && snap 3 || exit 92\n"
        "ln \"$m/records.dat\" \"$m/second.dat\" && sync || exit 91\n"
        "\"$booker\" \"$m/second.dat\" book 'Игрок 1' 'Игрок 2' 1 && snap 4 || exit 92\n"
        "umount \"$m\" || exit 91\n"
        "for n in 1 2 3 4; do\n"
        "  mount -o loop \"$out.$n.img\" \"$m\" || exit 93\n"
        "  cp \"$m/records.dat\" \"$out.$n.dat\"; ls -A \"$m\" > \"$out.$n.list\"\n"
        "  umount \"$m\" || exit 93\n"
        "done\n");
    const ChildResult ran = withPrivateMounts(box, script, {result, staged, kBooker});
    QVERIFY2(ran.finished, "a copy hung");
    if (ran.exitCode == 89) {
      QSKIP("no ext4 image can be made here (mkfs.ext4, from e2fsprogs, is missing)");
    }
    if (ran.exitCode == 90) {
      QSKIP(
          "no file system image can be mounted here (no loop device, or no private mount "
          "namespace)");
    }
    QVERIFY2(ran.exitCode == 0, ran.errors.constData());
    auto disk = [&](int n) {
      return vkn::testing::readFile(result + QStringLiteral(".%1.dat").arg(n));
    };
    auto listed = [&](int n) {
      return linesOf(result + QStringLiteral(".%1.list").arg(n))
          .filter(QStringLiteral("records.dat"));
    };
    QCOMPARE(disk(1), record("Игрок 1", 2, 0, 0) + record("Игрок 2", 0, 2, 0));
    QCOMPARE(listed(1), QStringList{kName});
    QCOMPARE(disk(2), disk(1));
    QCOMPARE(listed(2).size(), 2);  // the kept round, beside the file
    const QByteArray booked =
        record("Игрок 1", 3, 0, 0) + record("Игрок 2", 0, 2, 0) + record("Гость", 0, 1, 0);
    QCOMPARE(disk(3), booked);
    QCOMPARE(listed(3), QStringList{kName});
    QCOMPARE(disk(4),
             record("Игрок 1", 4, 0, 0) + record("Игрок 2", 0, 3, 0) + record("Гость", 0, 1, 0));
  }

  // A journal beside the file that the player cannot read, or one of
  // another user, and another user's kept rounds, as the unprivileged
  // player: never played nor booked, the journal said with its path, and
  // the round is saved all the same.
  void journalsAndKeptRoundsNotThePlayers_data() {
    QTest::addColumn<bool>("unreadable");  // else another user's
    QTest::newRow("a journal the player cannot read") << true;
    QTest::newRow("another user's journal and kept rounds") << false;
  }

  void journalsAndKeptRoundsNotThePlayers() {
    QFETCH(bool, unreadable);
    if (!unreadable && !Sandbox::asRoot()) {
      QSKIP("needs root to give a file to another user");
    }
    Sandbox box(kPlayer);
    QVERIFY(box.isValid());
    const QString path = box.path(kName);
    const QByteArray before = record("Игрок 1", 4, 0, 0) + record("Игрок 2", 0, 4, 0);
    QVERIFY(vkn::testing::writeFile(path, before) && Sandbox::giveToUser(path));
    vkn::Journal journal;
    journal.oldSize = journal.newSize = before.size();
    journal.rounds = 1;
    journal.runs = {{0, before.left(vkn::testing::kRecordLength), record("Игрок 1", 9, 9, 9)}};
    const QString journalFile = path + QStringLiteral(".journal");
    QVERIFY(vkn::testing::writeFile(journalFile, vkn::encodeJournal(journal)));
    const QString kept = path + QStringLiteral(".pending-000000000000001-1");
    if (unreadable) {
      QVERIFY(Sandbox::giveToUser(journalFile));
      QCOMPARE(::chmod(encoded(journalFile).constData(), 0), 0);
      if (!Sandbox::asRoot() && QFile(journalFile).open(QIODevice::ReadOnly)) {
        QSKIP("this user reads a file of mode 000");
      }
    } else {
      QVERIFY(vkn::testing::writeFile(
          kept, vkn::encodeUnbookedFile(
                    {{vkn::RoundResult::Player1Won, "Игрок 1", QByteArray("Гость")}})));
      for (const QString& other : {journalFile, kept}) {
        QCOMPARE(::chown(encoded(other).constData(), vkn::testing::kNobody - 1,
                         vkn::testing::kNobody - 1),
                 0);
        QCOMPARE(::chmod(encoded(other).constData(), 0644), 0);
      }
    }
    const ChildResult result = box.run({box.work(), QStringLiteral("round")}, 30);
    QVERIFY2(result.finished, "the game hung");
    QCOMPARE(result.exitCode, 0);
    const QStringList messages = vkn::testing::recordsMessages(result.lines);
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.front().contains(journalFile) &&
                 messages.front().contains(QStringLiteral("не журнал этой игры")),
             qPrintable(messages.front()));
    QCOMPARE(vkn::testing::readFile(path), record("Игрок 1", 5, 0, 0) + record("Игрок 2", 0, 5, 0));
    QVERIFY(QFile::exists(journalFile));
    QCOMPARE(QFile::exists(kept), !unreadable);
  }

  // A journal that fits the file, left by root in a shared sticky folder
  // where the player cannot remove it: played once, said, and at the next
  // start never played again; the rounds are saved.
  void journalInASharedStickyFolder() {
    if (!Sandbox::asRoot()) {
      QSKIP("needs root to leave a file of its own in the player's folder");
    }
    Sandbox box(kPlayer);
    QVERIFY(box.isValid());
    const QByteArray work = encoded(box.work());
    QCOMPARE(::chown(work.constData(), 0, 0), 0);
    QCOMPARE(::chmod(work.constData(), 01777), 0);
    const QString path = box.path(kName);
    const QByteArray before =
        record("Игрок 1", 4, 0, 0) + record("Другой", 0, 0, 0) + record("Игрок 2", 0, 4, 0);
    QVERIFY(vkn::testing::writeFile(path, before) && Sandbox::giveToUser(path));
    vkn::Journal journal;
    journal.oldSize = journal.newSize = before.size();
    journal.rounds = 1;
    journal.runs = {{vkn::testing::recordAt(1),
                     before.mid(vkn::testing::recordAt(1), vkn::testing::kRecordLength),
                     record("Другой", 7, 0, 0)}};
    const QString journalFile = path + QStringLiteral(".journal");
    QVERIFY(vkn::testing::writeFile(journalFile, vkn::encodeJournal(journal)));
    for (int start = 0; start < 2; ++start) {
      const ChildResult result = box.run({box.work(), QStringLiteral("round")}, 30);
      QVERIFY2(result.finished, "the game hung");
      QCOMPARE(result.exitCode, 0);
      const QStringList messages = vkn::testing::recordsMessages(result.lines);
      QCOMPARE(messages.size(), 1);
      QVERIFY2(messages.front().contains(journalFile), qPrintable(messages.front()));
      QCOMPARE(vkn::testing::readFile(path), record("Игрок 1", 5 + start, 0, 0) +
                                                 record("Другой", 7, 0, 0) +
                                                 record("Игрок 2", 0, 5 + start, 0));
      QVERIFY(QFile::exists(journalFile));
    }
  }

 private:
  static void startGame(QProcess& game, const QString& folder, const QString& action) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    game.setProcessEnvironment(environment);
    game.start(kPlayer, {folder, action});
  }

 private slots:

  // A file far larger than the memory the game may use: the window opens and
  // a round is booked, in a single pass through a small buffer.
  void hugeFileInLittleMemory() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer reserves more address space than the limit allows");
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)  // Clang's way of telling
    QSKIP("AddressSanitizer reserves more address space than the limit allows");
#endif
#endif
    Sandbox box(kPlayer);
    QVERIFY(box.isValid());
    const QString path = box.path(kName);
    const qint64 size = qint64{1} << 30;  // 1 GiB of empty records, sparse
    {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      QVERIFY(file.resize(size));
    }
    QVERIFY(Sandbox::giveToUser(path));
    const QString limit = QString::number(256 << 20);
    const ChildResult result = box.run({box.work(), QStringLiteral("round"), limit}, 120);
    QVERIFY2(result.finished, "the game hung");
    QVERIFY2(result.exitCode == 0, result.errors.constData());
    QCOMPARE(vkn::testing::recordsMessages(result.lines), QStringList());
    const qint64 count = size / vkn::testing::kRecordLength;
    QVERIFY(result.lines.contains(QStringLiteral("rows:%1").arg(count)));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.size(), vkn::testing::recordAt(count + 2));
    QVERIFY(file.seek(vkn::testing::recordAt(count)));
    QCOMPARE(file.read(88), record("Игрок 1", 1, 0, 0) + record("Игрок 2", 0, 1, 0));
  }
};

QTEST_GUILESS_MAIN(RecordsMachineTest)
#include "tst_records_machine.moc"
