#include "TBase.h"

#include <QApplication>
#include <QDir>

#include "Desktop.h"
#include "NameEdit.h"
#include "PlayerNames.h"
#include "RecordsFile.h"
#include "RecordsWindow.h"
#include "UnbookedRetry.h"

// The main window's handlers: the menu commands, the name boxes, the records.
namespace vkn {

namespace {

const QString kSaveRecordsFailedText = QStringLiteral("ошибка сохранения рекордов!");
const QString kResetRecordsFailedText = QStringLiteral("ошибка очистки рекордов!");

// What is wrong, and where: the file's full path, as the system writes it.
QString problemText(const RecordsProblem& problem) {
  const QString path = QDir::toNativeSeparators(problem.path);
  const QString journal = problem.withTheFile
                              ? QStringLiteral("журнал записи при файле «%1»").arg(path)
                              : QStringLiteral("журнал записи «%1»").arg(path);
  switch (problem.kind) {
    case RecordsProblemKind::JournalNotOurs:
      return QStringLiteral(
                 "Рекорды: «%1» — не журнал этой игры (ссылка, папка, чужой или нечитаемый "
                 "файл). Он не применён; удалите его.")
          .arg(path);
    case RecordsProblemKind::JournalUnfit:
      return QStringLiteral("Рекорды: %1 не подходит к файлу рекордов и не применён.").arg(journal);
    case RecordsProblemKind::JournalStuck:
      return QStringLiteral("Рекорды: %1 не удаётся удалить; удалите его.").arg(journal);
    case RecordsProblemKind::SharedNoJournal:
      return QStringLiteral(
                 "Рекорды не сохранены: у файла «%1» есть другое имя или другая папка, а его "
                 "файловая система не хранит при файле журнал записи.")
          .arg(path);
  }
  return {};
}

}  // namespace

void TBase::SaveRecords() {
  const bool saved = records_.save(game_->state().Outcome, Player1_->text(), Player2_->text());
  unbookedRetry_->update();
  if (!saved) {
    desktop_.showMessage(this, kSaveRecordsFailedText);
  }
  showRecordsProblems();
}

void TBase::MenuItem23Click() {
  const bool reset = records_.reset();
  unbookedRetry_->update();
  if (!reset) {
    desktop_.showMessage(this, kResetRecordsFailedText);
  }
  showRecordsProblems();
}

void TBase::showRecordsProblems() {
  for (const RecordsProblem& problem : records_.takeProblems()) {
    desktop_.showMessage(this, problemText(problem));
  }
}

void TBase::BitBtn10Click() {
  if (!Form1_) {
    return;
  }
  Form1_->FormCreate();
  showRecordsProblems();  // a journal the reading found and would not play
  Form1_->ShowModal();
}

void TBase::MenuItem11Click() {
  QApplication::exit(0);
}

void TBase::MenuItem211Click() {
  game_->chooseFirstMover(FirstMover::Player1);
}

void TBase::MenuItem212Click() {
  game_->chooseFirstMover(FirstMover::Player2);
}

void TBase::MenuItem221Click() {
  game_->playAgainstFriend();
}

// Runs whenever the characters' submenu opens: the computer with the
// character chosen until then.
void TBase::MenuItem222Click() {
  game_->playAgainstComputer();
}

void TBase::MenuItem2221Click() {
  game_->chooseLevel(1);
}
void TBase::MenuItem2222Click() {
  game_->chooseLevel(2);
}
void TBase::MenuItem2223Click() {
  game_->chooseLevel(3);
}
void TBase::MenuItem2224Click() {
  game_->chooseLevel(4);
}

void TBase::MenuItem31Click() {
  desktop_.showMessage(this, QStringLiteral("ВельмоКрестикиНолики\n"
                                            "Автор: команда ВельмоКрестикиНолики\n"
                                            "Сайт " VKN_WEBSITE "\n"
                                            "дата сборки 6 августа 2012"));
}

void TBase::Player1EditingDone() {
  editingDone(Player1_, 1);
}

void TBase::Player2EditingDone() {
  if (!game_->state().FriendMode) {
    return;  // the character's name stands
  }
  editingDone(Player2_, 2);
}

void TBase::editingDone(NameEdit* box, int player) {
  game_->ResetScore();
  if (isForbiddenName(box->text())) {
    desktop_.showMessage(this, forbiddenNameMessage());
    box->setText(defaultPlayerName(player));
  }
}

}  // namespace vkn
