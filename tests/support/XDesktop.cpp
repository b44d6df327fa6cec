/*
 * Watches an X display from outside the tested program and acts on it. The constructor opens one
 * xcb connection, through which the queries for windows, pixels and icons send a request and block
 * until its reply arrives. Mouse and keyboard go through a separate xdotool process per call, and
 * copied text is read from Qt's clipboard, so copied() needs a QGuiApplication. Without a display
 * the connection stays null, and windows(), grab() and askToClose() then return empty results or
 * false. A failed xdotool run or copy leaves its reason in lastError_, which a later success does
 * not clear.
 */
#include "XDesktop.h"

#include <xcb/xcb.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QProcess>
#include <QTest>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace vkn::testing {

namespace {

// xcb hands out replies and errors allocated with malloc, so their owner has to release them with
// free, not delete.
template <typename Reply>
struct FreeReply {
  void operator()(Reply* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply<Reply>>;

// Upper limits, not delays: both waits end as soon as the awaited thing happens.
constexpr int kXdotoolTimeoutMs = 60000;
constexpr int kClipboardTimeoutMs = 60000;

}  // namespace

// The members are set only once a screen is found, so an early return leaves connected() false and
// nothing for the destructor to close.
XDesktop::XDesktop() {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  // xcb_connect returns an object even on failure, and that object still has to be disconnected.
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  // The iterator only steps forward, so the default screen is reached by counting: for display
  // ":0.1" screenNumber is 1 and one step is taken. rem falls to 0 when the list ends early.
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
    xcb_screen_next(&screens);
  }
  if (screens.rem == 0) {
    xcb_disconnect(connection);
    return;
  }
  connection_ = connection;
  root_ = screens.data->root;
  screenSize_ = QSize(screens.data->width_in_pixels, screens.data->height_in_pixels);
}

XDesktop::~XDesktop() {
  if (connection_) {
    xcb_disconnect(connection_);
  }
}

// An atom keeps its number as long as the server runs, so a name is asked for once and then served
// from atoms_. A failed request is remembered too, as XCB_ATOM_NONE.
std::uint32_t XDesktop::atom(const char* name) const {
  const QByteArray key(name);
  if (auto found = atoms_.constFind(key); found != atoms_.constEnd()) {
    return *found;
  }
  const auto cookie =
      xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_, cookie, nullptr));
  const std::uint32_t value = reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
  atoms_.insert(key, value);
  return value;
}

// longLength counts units of 4 bytes, so the default of 1024 returns at most 4096 bytes and cuts
// off the rest. If the property exists with another type than the one asked for, the server sends
// no value and the result is empty.
QByteArray XDesktop::property(std::uint32_t window, std::uint32_t property, std::uint32_t type,
                              std::uint32_t longLength) const {
  const auto cookie = xcb_get_property(connection_, 0, window, property, type, 0, longLength);
  ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection_, cookie, nullptr));
  // The reply is null when the request failed, for instance because the window is gone; its type
  // is None when the window lacks the property.
  if (!reply || reply->type == XCB_ATOM_NONE) {
    return {};
  }
  return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                    xcb_get_property_value_length(reply.get()));
}

QList<TopWindow> XDesktop::windows(qint64 pid) const {
  QList<TopWindow> found;
  if (!connection_) {
    return found;
  }
  // The server lists the root's children in stacking order, bottom first, and the loop below keeps
  // that order.
  ReplyPtr<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
  if (!tree) {
    return found;
  }
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const int count = xcb_query_tree_children_length(tree.get());
  for (int i = 0; i < count; ++i) {
    const xcb_window_t window = children[i];
    // A window may vanish between the listing and these requests; its
    // replies are then null and it is left out.
    ReplyPtr<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
      continue;
    }
    ReplyPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    if (!geometry) {
      continue;
    }
    TopWindow top;
    top.id = window;
    top.geometry = QRect(geometry->x, geometry->y, geometry->width, geometry->height);
    top.popup = attributes->override_redirect != 0;
    const QByteArray pidBytes = property(window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 1);
    // A single CARDINAL arrives as 4 bytes in this machine's byte order. With any other size the
    // pid stays 0, and a caller that asked for a certain process does not get the window.
    if (pidBytes.size() == 4) {
      std::uint32_t value = 0;
      std::memcpy(&value, pidBytes.constData(), 4);
      top.pid = value;
    }
    if (pid != 0 && top.pid != pid) {
      continue;
    }
    QByteArray title = property(window, atom("_NET_WM_NAME"), atom("UTF8_STRING"));
    if (title.isEmpty()) {
      title = property(window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY);
    }
    top.title = QString::fromUtf8(title);
    const QByteArray transient = property(window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1);
    if (transient.size() == 4) {
      std::memcpy(&top.transientFor, transient.constData(), 4);
    }
    found.append(top);
  }
  return found;
}

QImage XDesktop::grab(const QRect& area) const {
  if (!connection_ || area.isEmpty()) {
    return {};
  }
  // The plane mask ~0u asks for all bits of a pixel. The server refuses an area that reaches
  // beyond the screen; the reply is then null and so is the image.
  const auto cookie = xcb_get_image(
      connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<std::int16_t>(area.x()),
      static_cast<std::int16_t>(area.y()), static_cast<std::uint16_t>(area.width()),
      static_cast<std::uint16_t>(area.height()), ~0u);
  ReplyPtr<xcb_get_image_reply_t> reply(xcb_get_image_reply(connection_, cookie, nullptr));
  if (!reply) {
    return {};
  }
  // A 24-bit screen hands out 32 bits per pixel, blue first: Qt's RGB32.
  const int bytes = xcb_get_image_data_length(reply.get());
  // Rows must follow each other without padding for the view below to be right: an area of 10 by 4
  // pixels has to bring exactly 160 bytes.
  if (reply->depth != 24 || bytes != area.width() * area.height() * 4) {
    return {};
  }
  const QImage view(xcb_get_image_data(reply.get()), area.width(), area.height(), area.width() * 4,
                    QImage::Format_RGB32);
  // The view only borrows the reply's memory, which is freed on return, so the pixels have to be
  // copied out.
  return view.copy();
}

// The property holds pictures back to back: width, height, then width * height ARGB pixels row by
// row. A 16x16 picture followed by a 32x32 one takes 2 + 256 + 2 + 1024 = 1284 words.
QList<QImage> XDesktop::windowIcons(std::uint32_t window) const {
  QList<QImage> icons;
  const QByteArray data = property(window, atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, 1u << 20);
  QList<std::uint32_t> words(data.size() / 4);
  std::memcpy(words.data(), data.constData(), static_cast<std::size_t>(words.size()) * 4);
  qsizetype at = 0;
  while (at + 2 <= words.size()) {
    const auto width = static_cast<int>(words[at]);
    const auto height = static_cast<int>(words[at + 1]);
    at += 2;
    // The sizes come from another program, so they are checked against the words left before any
    // pixel is read. A picture that was cut short ends the loop, and those read before it are
    // kept. The product is computed as qsizetype because it may exceed an int.
    if (width <= 0 || height <= 0 || at + qsizetype(width) * height > words.size()) {
      break;
    }
    QImage icon(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        icon.setPixel(x, y, words[at + qsizetype(y) * width + x]);
      }
    }
    at += qsizetype(width) * height;
    icons.append(icon);
  }
  return icons;
}

// True means that the server accepted the message, not that the window has closed: the program may
// ask the user first or ignore it.
bool XDesktop::askToClose(std::uint32_t window) const {
  if (!connection_) {
    return false;
  }
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = atom("WM_PROTOCOLS");
  event.data.data32[0] = atom("WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  // With an empty event mask the message goes to the client that created the window. The checked
  // form lets xcb_request_check wait for the server's verdict, such as an error for a window that
  // no longer exists.
  const auto cookie = xcb_send_event_checked(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                             reinterpret_cast<const char*>(&event));
  std::unique_ptr<xcb_generic_error_t, FreeReply<xcb_generic_error_t>> error(
      xcb_request_check(connection_, cookie));
  return !error;
}

bool XDesktop::xdotool(const QStringList& arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(QStringLiteral("xdotool"), arguments);
  // This is also false when xdotool could not be started, so a missing tool ends here as well.
  if (!process.waitForFinished(kXdotoolTimeoutMs)) {
    process.kill();
    process.waitForFinished();
    lastError_ = QStringLiteral("xdotool %1: did not finish (%2)")
                     .arg(arguments.join(u' '), process.errorString());
    return false;
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    lastError_ = QStringLiteral("xdotool %1: exit code %2: %3")
                     .arg(arguments.join(u' '))
                     .arg(process.exitCode())
                     .arg(QString::fromLocal8Bit(process.readAll()).trimmed());
    return false;
  }
  return true;
}

bool XDesktop::moveTo(QPoint at) {
  return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

// Both commands go to one xdotool run, which carries them out in order, so the pointer is in place
// before button 1, the left one, is pressed.
bool XDesktop::click(QPoint at) {
  return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                  QStringLiteral("click"), QStringLiteral("1")});
}

// Each list entry is one stroke, pressed in the order given: {"ctrl+a", "ctrl+c"} selects and then
// copies.
bool XDesktop::keys(const QStringList& keys) {
  return xdotool(QStringList{QStringLiteral("key")} + keys);
}

QString XDesktop::copied(const QStringList& copyKeys) {
  // A copy makes the program the clipboard's owner, anew each time, which
  // Qt reports as a change of the clipboard; notices of earlier changes are
  // taken in first, so that the one awaited can only come from the key
  // strokes. (Putting a text of our own into the clipboard beforehand would
  // race with Wine, which takes such a text into the Windows clipboard a
  // moment later, possibly over the program's copy.)
  QClipboard* clipboard = QGuiApplication::clipboard();
  QCoreApplication::processEvents();
  int changes = 0;
  // The lambda refers to the local counter, so the connection has to be cut on every way out of
  // this function.
  const QMetaObject::Connection counting =
      QObject::connect(clipboard, &QClipboard::dataChanged, [&] { ++changes; });
  if (!keys(copyKeys)) {
    QObject::disconnect(counting);
    return {};
  }
  // The new owner's text is asked for once the change is seen; it may come
  // back empty while the owner has yet to render it (Wine, for a Windows
  // program), or be turned down while our side still looks older than the
  // owner's copy: it is asked again until it arrives.
  QString text;
  // qWaitFor handles events between its checks, which is how the change notice gets delivered; a
  // plain sleep would leave the counter at 0.
  const bool arrived = QTest::qWaitFor(
      [&] {
        if (changes == 0) {
          return false;
        }
        text = clipboard->text();
        return !text.isEmpty();
      },
      kClipboardTimeoutMs);
  QObject::disconnect(counting);
  if (!arrived) {
    lastError_ = QStringLiteral("nothing reached the clipboard after %1").arg(copyKeys.join(u' '));
    return {};
  }
  return text;
}

}  // namespace vkn::testing
