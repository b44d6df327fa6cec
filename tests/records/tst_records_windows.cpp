// The records file on Windows where the machine gets in the way, as the
// records machine test does on POSIX: a read-only or hidden file, a file
// another program holds open (without letting it be deleted, or against
// writing), a path longer than 260 characters, a folder that takes no new
// file. Through the records' own calls, as the game makes them; a failure
// is the message the game shows for it. Nothing held by the user is lost:
// the records, the file's attributes, the folder's other contents.

#include <windows.h>
// After windows.h:
#include <aclapi.h>
#include <sddl.h>

#include <QtTest>

#include "RecordFixture.h"
#include "RecordsFile.h"

using vkn::testing::record;

namespace {

const QString kName = QStringLiteral("records.dat");
// The messages the game shows when the records fail.
const QString kUnreadable = QStringLiteral("нет доступа к файлу рекордов!");
const QString kSaveFailed = QStringLiteral("ошибка сохранения рекордов!");
const QString kResetFailed = QStringLiteral("ошибка очистки рекордов!");

enum class Thing {
  ReadOnly,
  Hidden,
  HeldWithoutShareDelete,
  HeldAgainstWriting,
  LongPath,
  ClosedFolder,
};

const wchar_t* wide(const QString& path) {
  return reinterpret_cast<const wchar_t*>(path.utf16());
}

QString native(const QString& path) {
  return QDir::toNativeSeparators(path);
}

// A file as the test holds it open, in the way another program would.
struct Held {
  HANDLE handle = INVALID_HANDLE_VALUE;
  ~Held() {
    if (handle != INVALID_HANDLE_VALUE) {
      CloseHandle(handle);
    }
  }
};

// Denies everyone the making of files and folders in `folder` (Windows' own
// way); false where the system does not keep to it (Wine keeps the Unix
// permissions instead).
bool closeFolder(const QString& folder) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // Deny "add file" and "add subfolder" to everyone, inherit the rest.
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(D;;0x6;;;WD)", SDDL_REVISION_1,
                                                            &descriptor, nullptr)) {
    return false;
  }
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL deny = nullptr;
  GetSecurityDescriptorDacl(descriptor, &present, &deny, &defaulted);
  PACL current = nullptr;
  PSECURITY_DESCRIPTOR old = nullptr;
  bool done = false;
  if (GetNamedSecurityInfoW(wide(native(folder)), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                            nullptr, nullptr, &current, nullptr, &old) == ERROR_SUCCESS) {
    EXPLICIT_ACCESSW entry{};
    entry.grfAccessPermissions = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY;
    entry.grfAccessMode = DENY_ACCESS;
    entry.grfInheritance = NO_INHERITANCE;
    BuildTrusteeWithSidW(&entry.Trustee, nullptr);
    PSID everyone = nullptr;
    if (ConvertStringSidToSidW(L"WD", &everyone)) {
      entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
      entry.Trustee.ptstrName = static_cast<LPWSTR>(everyone);
      PACL updated = nullptr;
      if (SetEntriesInAclW(1, &entry, current, &updated) == ERROR_SUCCESS) {
        done = SetNamedSecurityInfoW(const_cast<LPWSTR>(wide(native(folder))), SE_FILE_OBJECT,
                                     DACL_SECURITY_INFORMATION, nullptr, nullptr, updated,
                                     nullptr) == ERROR_SUCCESS;
        LocalFree(updated);
      }
      LocalFree(everyone);
    }
    LocalFree(old);
  }
  LocalFree(descriptor);
  // Kept to only where a new file is refused indeed.
  const QString probe = QDir(folder).filePath(QStringLiteral("probe"));
  const HANDLE made = CreateFileW(wide(native(probe)), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (made != INVALID_HANDLE_VALUE) {
    CloseHandle(made);
    DeleteFileW(wide(native(probe)));
    return false;
  }
  return done;
}

// The messages the game shows for an action on the records file at `path`.
QStringList act(const QString& action, const QString& path) {
  vkn::RecordsFile records(path);
  if (action == QLatin1String("startup")) {
    return records.open().state == vkn::RecordsFileState::Unreadable ? QStringList{kUnreadable}
                                                                     : QStringList();
  }
  if (action == QLatin1String("round")) {
    return records.save(vkn::RoundResult::Player1Won, QStringLiteral("Игрок 1"),
                        QStringLiteral("Игрок 2"))
               ? QStringList()
               : QStringList{kSaveFailed};
  }
  return records.reset() ? QStringList() : QStringList{kResetFailed};
}

// The file's identity (it stays the same when written in place) and its
// attributes; empty when it cannot be opened.
QString identity(const QString& path) {
  const HANDLE file =
      CreateFileW(wide(native(path)), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return {};
  }
  BY_HANDLE_FILE_INFORMATION info{};
  GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  return QStringLiteral("%1:%2").arg(info.nFileIndexHigh).arg(info.nFileIndexLow);
}

bool underWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

DWORD attributes(const QString& path) {
  return GetFileAttributesW(wide(native(path)));
}

}  // namespace

Q_DECLARE_METATYPE(Thing)

class RecordsWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void faults_data() {
    QTest::addColumn<Thing>("thing");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("messages");
    // Whether the action's change reaches the file (else it stays as it was).
    QTest::addColumn<bool>("written");
    // Whether it must be written where it lies, the same file.
    QTest::addColumn<bool>("inPlace");
    const QStringList saveFailed{kSaveFailed};
    const QStringList resetFailed{kResetFailed};
    const struct {
      const char* name;
      Thing thing;
      bool writable;
      bool inPlace;
    } things[] = {
        {"read-only attribute", Thing::ReadOnly, false, false},
        {"hidden attribute", Thing::Hidden, true, false},
        {"held open without share-delete", Thing::HeldWithoutShareDelete, true, true},
        {"held open against writing", Thing::HeldAgainstWriting, false, false},
        {"path over 260 characters", Thing::LongPath, true, false},
        {"folder takes no new file", Thing::ClosedFolder, true, true},
    };
    for (const auto& [name, thing, writable, inPlace] : things) {
      QTest::addRow("%s, start-up", name) << thing << "startup" << QStringList() << false << false;
      QTest::addRow("%s, round end", name)
          << thing << "round" << (writable ? QStringList() : saveFailed) << writable << inPlace;
      QTest::addRow("%s, reset", name)
          << thing << "reset" << (writable ? QStringList() : resetFailed) << writable << inPlace;
    }
  }

  void faults() {
    QFETCH(Thing, thing);
    QFETCH(QString, action);
    QFETCH(QStringList, messages);
    QFETCH(bool, written);
    QFETCH(bool, inPlace);
    if (thing == Thing::LongPath && written && underWine()) {
      // Wine (8 and 10) gives no full name for an open file whose path is longer
      // than MAX_PATH (GetFinalPathNameByHandleW), and the lock is named by
      // it: there the update is refused, with the message, and nothing is
      // lost. Windows gives the name.
      messages = {action == QLatin1String("round") ? kSaveFailed : kResetFailed};
      written = false;
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString folder = dir.path();
    if (thing == Thing::LongPath) {
      // Cyrillic names too, each well under a name's limit.
      for (int i = 0; folder.size() <= 300; ++i) {
        folder += QStringLiteral("/Папка рекордов ВельмоКрестикиНолики %1").arg(i);
      }
      QVERIFY(QDir().mkpath(folder));
    }
    if (thing == Thing::ClosedFolder) {
      // Made by the test's driver where the system needs help to refuse
      // (the Unix side of Wine), else here.
      const QString given = qEnvironmentVariable("VKN_CLOSED_FOLDER");
      if (!given.isEmpty()) {
        folder = QDir::fromNativeSeparators(given);
      }
    }
    const QString path = folder + QLatin1Char('/') + kName;
    const QByteArray before = record("Игрок 1", 4, 0, 0);
    // (Where the driver closed the folder, its records.dat is there already
    // and is written where it lies.)
    QVERIFY(vkn::testing::writeFile(path, before));
    QCOMPARE(vkn::testing::readFile(path), before);

    Held held;
    switch (thing) {
      case Thing::ReadOnly:
        QVERIFY(SetFileAttributesW(wide(native(path)), FILE_ATTRIBUTE_READONLY));
        break;
      case Thing::Hidden:
        QVERIFY(SetFileAttributesW(wide(native(path)), FILE_ATTRIBUTE_HIDDEN));
        break;
      case Thing::HeldWithoutShareDelete:
      case Thing::HeldAgainstWriting:
        held.handle =
            CreateFileW(wide(native(path)), GENERIC_READ,
                        thing == Thing::HeldAgainstWriting ? FILE_SHARE_READ
                                                           : FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(held.handle != INVALID_HANDLE_VALUE);
        break;
      case Thing::ClosedFolder:
        if (qEnvironmentVariableIsEmpty("VKN_CLOSED_FOLDER") && !closeFolder(folder)) {
          QSKIP(
              "this system makes new files in a folder that denies them (Wine: the test's "
              "driver closes the folder from the Unix side, see VKN_CLOSED_FOLDER)");
        }
        break;
      case Thing::LongPath:
        break;
    }
    const DWORD attributesBefore = attributes(path);
    const QString identityBefore = identity(path);
    const QStringList entriesBefore = vkn::testing::entries(folder);

    QCOMPARE(act(action, path), messages);

    QByteArray after = before;
    if (written) {
      after = action == QLatin1String("round")
                  ? record("Игрок 1", 5, 0, 0) + record("Игрок 2", 0, 1, 0)
                  : record("Игрок 1", 0, 0, 0);
    }
    if (held.handle != INVALID_HANDLE_VALUE) {
      CloseHandle(held.handle);
      held.handle = INVALID_HANDLE_VALUE;
    }
    QCOMPARE(vkn::testing::readFile(path), after);
    QCOMPARE(attributes(path), attributesBefore);
    if (inPlace || !written) {
      QCOMPARE(identity(path), identityBefore);
    }
    QCOMPARE(vkn::testing::entries(folder), entriesBefore);
    if (thing == Thing::ReadOnly) {
      SetFileAttributesW(wide(native(path)), FILE_ATTRIBUTE_NORMAL);
    }
  }
};

QTEST_GUILESS_MAIN(RecordsWindowsTest)
#include "tst_records_windows.moc"
