#include "TBase.h"

#include <QApplication>
#include <QDir>

#include "CharacterItems.h"
#include "Characters.h"
#include "MenuItem.h"
#include "NameEdit.h"
#include "PendingRounds.h"
#include "Platform.h"
#include "PlayerNames.h"
#include "RecordsFile.h"
#include "RecordsWindow.h"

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
  pendingRounds_->update();
  if (!saved) {
    platform_.showMessage(this, kSaveRecordsFailedText);
  }
  showRecordsProblems();
}

void TBase::MenuItem23Click() {
  const bool reset = records_.reset();
  pendingRounds_->update();
  if (!reset) {
    platform_.showMessage(this, kResetRecordsFailedText);
  }
  showRecordsProblems();
}

void TBase::showRecordsProblems() {
  for (const RecordsProblem& problem : records_.takeProblems()) {
    platform_.showMessage(this, problemText(problem));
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
  MenuItem211_->setChecked(true);
  MenuItem212_->setChecked(false);
}

void TBase::MenuItem212Click() {
  MenuItem211_->setChecked(false);
  MenuItem212_->setChecked(true);
  game_->player2MovesFirstChosen();
}

void TBase::MenuItem221Click() {
  MenuItem221_->setChecked(true);
  Player2_->setReadOnly(false);
  Player2_->setText(defaultPlayerName(2));
  ShowPlayerPicture(Image2_, HumanPicture);
  game_->playAgainstFriend();
}

void TBase::MenuItem222Click() {
  MenuItem222_->setChecked(true);
  Player2_->setReadOnly(true);
  int level = game_->state().Level;
  for (const Character& character : Characters) {
    if (characterItems_[static_cast<std::size_t>(character.level - 1)]->isChecked()) {
      level = character.level;
    }
  }
  showCharacter(level);
  game_->playAgainstComputer(level);
}

void TBase::MenuItem2221Click() {
  chooseCharacter(1);
}
void TBase::MenuItem2222Click() {
  chooseCharacter(2);
}
void TBase::MenuItem2223Click() {
  chooseCharacter(3);
}
void TBase::MenuItem2224Click() {
  chooseCharacter(4);
}

void TBase::chooseCharacter(int level) {
  characterItems_[static_cast<std::size_t>(level - 1)]->setChecked(true);
  showCharacter(level);
  game_->chooseLevel(level);
}

void TBase::showCharacter(int level) {
  Player2_->setText(QString::fromUtf8(characterOfLevel(level).name));
  ShowPlayerPicture(Image2_, characterPicture(level));
}

void TBase::MenuItem31Click() {
  platform_.showMessage(this, QStringLiteral("ВельмоКрестикиНолики\n"
                                             "Автор: команда ВельмоКрестикиНолики\n"
                                             "Сайт " VKN_WEBSITE "\n"
                                             "дата сборки 6 августа 2012"));
}

void TBase::Player1EditingDone() {
  editingDone(Player1_, 1);
}

void TBase::Player2EditingDone() {
  if (Player2_->isReadOnly()) {
    return;
  }
  editingDone(Player2_, 2);
}

void TBase::editingDone(NameEdit* box, int player) {
  game_->ResetScore();
  if (isForbiddenName(box->text())) {
    platform_.showMessage(this, forbiddenNameMessage());
    box->setText(defaultPlayerName(player));
  }
}

}  // namespace vkn
