#pragma once

namespace vkn::accessibility {

// Puts a screen in front of Qt's AT-SPI bridge, once the bridge is on the
// accessibility bus: every request of every client to the game's objects is
// checked before the bridge sees it (the object, its interface, the method
// and the types of its arguments), and the requests with which the bridge
// would crash the game, never return or never answer (Qt 6.4 and 6.8 alike)
// are answered by the game itself; every request gets an answer. Once per
// process is enough; on a desktop without AT-SPI it does nothing.
void screenAtSpiRequests();

}  // namespace vkn::accessibility
