#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Accessibility.h"
#include "BoardCanvas.h"
#include "CharacterItems.h"
#include "Characters.h"
#include "MenuItem.h"
#include "NameEdit.h"
#include "Spoken.h"
#include "TBase.h"

// What a screen reader says for the main window's controls, and the board's
// link to the round played on it.
namespace vkn {

void TBase::nameForAssistiveTechnology() {
  // First: the board's interface, once asked for, has to find the link.
  accessibility::attachBoard(*Image3_, *game_);
  accessibility::whenActive(this, [this] { nameControls(); });
}

void TBase::nameControls() {
  accessibilityNamed_ = true;
  EditScore_->setAccessibleName(spoken::scoreBoxName());
  // Each name box is read with the caption above it.
  Label1_->setBuddy(Player1_);
  Label2_->setBuddy(Player2_);
  Player1_->setAccessibleName(Label1_->text());
  Player2_->setAccessibleName(Label2_->text());
  BitBtn10_->setAccessibleName(spoken::recordsTableName());
  for (QLabel* picture : {Image1_, Image2_}) {
    const QVariant shown = picture->property(kPictureIndex);
    if (shown.isValid()) {
      picture->setAccessibleName(pictureName(shown.toInt()));
    }
  }
}

void TBase::tell(const QString& words) {
  accessibility::tell(*Image3_, words);
}

void TBase::tellSetting(Setting changed) {
  const GameState& state = game_->state();
  switch (changed) {
    case Setting::FirstMover:
      if (marksPlayer(state.firstMover, 1) != marksPlayer(state.firstMover, 2)) {
        const MenuItem* item = marksPlayer(state.firstMover, 1) ? MenuItem211_ : MenuItem212_;
        tell(spoken::firstMover(item->action()->text()));
      }
      break;
    case Setting::Opponent:
    case Setting::Character:
      tell(state.FriendMode ? spoken::opponentFriend()
                            : spoken::opponentComputer(Player2_->text()));
      break;
  }
}

QString TBase::pictureName(int index) {
  // Picture level - 1 is the character's of that level.
  return index == HumanPicture ? spoken::humanPictureName()
                               : QString::fromUtf8(characterOfLevel(index + 1).name);
}

}  // namespace vkn
