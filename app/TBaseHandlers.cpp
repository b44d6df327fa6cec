/*
 * Turns menu commands, name edits and the trophy button into calls on the round, the records and
 * the desktop's message boxes. Saving and clearing keep one order: the records call, the retry's
 * update, word of the result, then the problems the records met. Changes to the round go through
 * game_.
 */
#include "TBase.h"

#include <QApplication>
#include <QDir>

#include "Desktop.h"
#include "NameEdit.h"
#include "PlayerNames.h"
#include "RecordsFile.h"
#include "RecordsWindow.h"
#include "Shown.h"
#include "Spoken.h"
#include "UnbookedRetry.h"

// The main window's handlers: the menu commands, the name boxes, the records.
namespace vkn {

namespace {

// What is wrong, and where: the file's full path, as the system writes it.
QString problemText(const RecordsProblem& problem) {
  const QString path = QDir::toNativeSeparators(problem.path);
  // Already holds the path, for the two kinds that speak of the journal by where it lies; the
  // other two take the bare path.
  const QString journal =
      QString::fromUtf8(problem.withTheFile ? shown::JournalWithTheFile : shown::JournalBeside)
          .arg(path);
  switch (problem.kind) {
    case RecordsProblemKind::JournalNotOurs:
      return QString::fromUtf8(shown::JournalNotOurs).arg(path);
    case RecordsProblemKind::JournalUnfit:
      return QString::fromUtf8(shown::JournalUnfit).arg(journal);
    case RecordsProblemKind::JournalStuck:
      return QString::fromUtf8(shown::JournalStuck).arg(journal);
    case RecordsProblemKind::SharedNoJournal:
      return QString::fromUtf8(shown::SharedNoJournal).arg(path);
  }
  // Reached only by a kind the switch does not list: the message would be empty.
  return {};
}

}  // namespace

void TBase::SaveRecords() {
  const bool saved = records_.save(game_->state().Outcome, Player1_->text(), Player2_->text());
  // Before any message box: a round left unbooked starts the retry timer here, and none left stops
  // it.
  unbookedRetry_->update();
  if (!saved) {
    desktop_.showMessage(this, QString::fromUtf8(shown::RecordsNotSaved));
  }
  showRecordsProblems();
}

void TBase::MenuItem23Click() {
  const bool reset = records_.reset();
  unbookedRetry_->update();
  if (reset) {
    tell(spoken::recordsCleared());
  } else {
    desktop_.showMessage(this, QString::fromUtf8(shown::RecordsNotCleared));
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
  // Comes first, so that problems met while reading are told before the records window opens.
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

// Levels count from 1 but pictures from 0: level 1 has picture 0, level 4 picture 3.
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
  const QString name = QString::fromUtf8(shown::GameName);
  desktop_.showMessage(
      this, QStringList{name, QString::fromUtf8(shown::AboutAuthor) + name,
                        QString::fromUtf8(shown::AboutSite) + QStringLiteral(VKN_WEBSITE),
                        QString::fromUtf8(shown::AboutDate)}
                .join(QLatin1Char('\n')));
}

void TBase::Player1EditingDone() {
  editingDone(Player1_, 1);
}

void TBase::Player2EditingDone() {
  // Returning here also skips the score reset in editingDone.
  if (!game_->state().FriendMode) {
    return;  // the character's name stands
  }
  editingDone(Player2_, 2);
}

void TBase::editingDone(NameEdit* box, int player) {
  // Done before the name is checked, so a refused name resets the score too.
  game_->ResetScore();
  if (isForbiddenName(box->text())) {
    desktop_.showMessage(this, forbiddenNameMessage());
    box->setText(defaultPlayerName(player));
  }
}

}  // namespace vkn
