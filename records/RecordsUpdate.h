#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include "RoundResult.h"

namespace vkn {

// The contents of the records file after a round, computed from its contents
// before; the names are in their stored form (storedName). Every record whose
// name equals a player's gets that player's result; a record both players
// share gets both. A name no record bears is appended, player 1's first; an
// append replaces the incomplete tail of a file, if any, which is otherwise
// kept. Every byte not named here stays as it was. Counters wrap around at
// 2^31 rather than overflow. `outcome` must not be None.
QByteArray recordsAfterRound(QByteArray contents, RoundResult outcome, QByteArrayView name1,
                             QByteArrayView name2);

// The contents after the reset: the one record of player 1's initial name,
// 0, 0, 0.
QByteArray recordsAfterReset();

}  // namespace vkn
