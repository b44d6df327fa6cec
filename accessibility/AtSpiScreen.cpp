#include "AtSpiScreen.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QPointer>

#include "AtSpiAnswers.h"

namespace vkn::accessibility {

namespace {

using atspi::Request;

// Where Qt's bridge serves every object (a path below it per object), and
// the name of its connection to the accessibility bus.
const QString kObjects = QStringLiteral("/org/a11y/atspi/accessible");
const QString kRoot = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString kDeviceEvents = QStringLiteral("/org/a11y/atspi/registry/deviceeventcontroller");
const QString kBusConnection = QStringLiteral("a11y");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kIntrospectable = QStringLiteral("org.freedesktop.DBus.Introspectable");
constexpr QLatin1StringView kAtSpi("org.a11y.atspi.");
constexpr QLatin1StringView kDBus("org.freedesktop.DBus.");
constexpr int kLoopbackMs = 5000;  // a request the game sends itself; answered at once

// How a method is answered: by the game (true once it has answered), or by
// the bridge when the function is null or returns false.
using Answer = bool (*)(const Request&);

template <void (*answer)(const Request&)>
bool own(const Request& request) {
  answer(request);
  return true;
}

struct Method {
  const char* interface;  // after "org.a11y.atspi."
  const char* member;
  const char* signature;  // of the arguments
  Answer answer = nullptr;
};

// Every method of the AT-SPI interfaces Qt's bridge serves, with the types
// of its arguments: any other is refused before the bridge, which reads
// arguments without looking whether they are there.
const Method kMethods[] = {
    {"Accessible", "GetChildAtIndex", "i", own<atspi::answer::childAtIndex>},
    {"Accessible", "GetChildren", ""},
    {"Accessible", "GetIndexInParent", ""},
    {"Accessible", "GetRelationSet", ""},
    {"Accessible", "GetRole", ""},
    {"Accessible", "GetRoleName", ""},
    {"Accessible", "GetLocalizedRoleName", ""},
    {"Accessible", "GetState", ""},
    {"Accessible", "GetAttributes", ""},
    {"Accessible", "GetApplication", ""},
    {"Accessible", "GetInterfaces", ""},
    {"Action", "GetDescription", "i"},
    {"Action", "GetName", "i"},
    {"Action", "GetLocalizedName", "i"},
    {"Action", "GetKeyBinding", "i"},
    {"Action", "GetActions", ""},
    {"Action", "DoAction", "i"},
    {"Application", "GetLocale", "u"},
    {"Application", "GetApplicationBusAddress", ""},
    {"Application", "RegisterEventListener", "s"},
    {"Application", "DeregisterEventListener", "s"},
    {"Component", "Contains", "iiu"},
    {"Component", "GetAccessibleAtPoint", "iiu", own<atspi::answer::accessibleAtPoint>},
    {"Component", "GetExtents", "u"},
    {"Component", "GetPosition", "u"},
    {"Component", "GetSize", ""},
    {"Component", "GetLayer", ""},
    {"Component", "GetMDIZOrder", ""},
    {"Component", "GrabFocus", ""},
    {"Component", "GetAlpha", ""},
    {"Component", "SetExtents", "iiiiu"},
    {"Component", "SetPosition", "iiu"},
    {"Component", "SetSize", "ii"},
    {"Component", "ScrollTo", "u"},
    {"Component", "ScrollToPoint", "uii"},
    {"EditableText", "SetTextContents", "s"},
    {"EditableText", "InsertText", "isi", own<atspi::answer::insertText>},
    {"EditableText", "CopyText", "ii"},
    {"EditableText", "CutText", "ii"},
    {"EditableText", "DeleteText", "ii"},
    {"EditableText", "PasteText", "i"},
    {"Selection", "GetSelectedChild", "i", atspi::answer::selectionOutOfRange},
    {"Selection", "SelectChild", "i", atspi::answer::selectionOutOfRange},
    {"Selection", "DeselectSelectedChild", "i", atspi::answer::selectionOutOfRange},
    {"Selection", "IsChildSelected", "i", atspi::answer::selectionOutOfRange},
    {"Selection", "SelectAll", ""},
    {"Selection", "ClearSelection", ""},
    {"Selection", "DeselectChild", "i", atspi::answer::selectionOutOfRange},
    {"Table", "GetAccessibleAt", "ii", own<atspi::answer::table>},
    {"Table", "GetIndexAt", "ii", own<atspi::answer::table>},
    {"Table", "GetRowAtIndex", "i", own<atspi::answer::table>},
    {"Table", "GetColumnAtIndex", "i", own<atspi::answer::table>},
    {"Table", "GetRowDescription", "i", own<atspi::answer::table>},
    {"Table", "GetColumnDescription", "i", own<atspi::answer::table>},
    {"Table", "GetRowExtentAt", "ii", own<atspi::answer::table>},
    {"Table", "GetColumnExtentAt", "ii", own<atspi::answer::table>},
    {"Table", "GetRowHeader", "i", own<atspi::answer::table>},
    {"Table", "GetColumnHeader", "i", own<atspi::answer::table>},
    {"Table", "GetSelectedRows", "", own<atspi::answer::table>},
    {"Table", "GetSelectedColumns", "", own<atspi::answer::table>},
    {"Table", "IsRowSelected", "i", own<atspi::answer::table>},
    {"Table", "IsColumnSelected", "i", own<atspi::answer::table>},
    {"Table", "IsSelected", "ii", own<atspi::answer::table>},
    {"Table", "AddRowSelection", "i", own<atspi::answer::table>},
    {"Table", "AddColumnSelection", "i", own<atspi::answer::table>},
    {"Table", "RemoveRowSelection", "i", own<atspi::answer::table>},
    {"Table", "RemoveColumnSelection", "i", own<atspi::answer::table>},
    {"Table", "GetRowColumnExtentsAtIndex", "i", own<atspi::answer::table>},
    {"TableCell", "GetRowColumnSpan", ""},
    {"TableCell", "GetColumnHeaderCells", ""},
    {"TableCell", "GetRowHeaderCells", ""},
    {"Text", "GetStringAtOffset", "iu"},
    {"Text", "GetText", "ii"},
    {"Text", "SetCaretOffset", "i"},
    {"Text", "GetTextBeforeOffset", "iu"},
    {"Text", "GetTextAtOffset", "iu"},
    {"Text", "GetTextAfterOffset", "iu"},
    {"Text", "GetCharacterAtOffset", "i", own<atspi::answer::characterAtOffset>},
    {"Text", "GetAttributeValue", "is"},
    {"Text", "GetAttributes", "i"},
    {"Text", "GetDefaultAttributes", ""},
    {"Text", "GetCharacterExtents", "iu"},
    {"Text", "GetOffsetAtPoint", "iiu", own<atspi::answer::offsetAtPoint>},
    {"Text", "GetNSelections", ""},
    {"Text", "GetSelection", "i"},
    {"Text", "AddSelection", "ii"},
    {"Text", "RemoveSelection", "i"},
    {"Text", "SetSelection", "iii"},
    {"Text", "GetRangeExtents", "iiu", own<atspi::answer::rangeExtents>},
    {"Text", "GetBoundedRanges", "iiiiuuu", own<atspi::answer::boundedRanges>},
    {"Text", "GetAttributeRun", "ib"},
    {"Text", "GetDefaultAttributeSet", ""},
    {"Text", "ScrollSubstringTo", "iiu"},
    {"Text", "ScrollSubstringToPoint", "iiuii"},
    {"Value", "SetCurrentValue", "d", own<atspi::answer::setCurrentValue>},
};

struct Property {
  const char* interface;
  const char* name;
  const char* settable = nullptr;  // the type a client may set, if any
};

const Property kProperties[] = {
    {"Accessible", "Name"},
    {"Accessible", "Description"},
    {"Accessible", "Parent"},
    {"Accessible", "ChildCount"},
    {"Accessible", "Locale"},
    {"Accessible", "AccessibleId"},
    {"Accessible", "HelpText"},
    {"Action", "NActions"},
    {"Application", "ToolkitName"},
    {"Application", "Version"},
    {"Application", "AtspiVersion"},
    {"Application", "Id", "i"},
    {"Selection", "NSelectedChildren"},
    {"Table", "NRows"},
    {"Table", "NColumns"},
    {"Table", "Caption"},
    {"Table", "Summary"},
    {"Table", "NSelectedRows"},
    {"Table", "NSelectedColumns"},
    {"TableCell", "ColumnSpan"},
    {"TableCell", "Position"},
    {"TableCell", "RowSpan"},
    {"TableCell", "Table"},
    {"Text", "CharacterCount"},
    {"Text", "CaretOffset"},
    {"Value", "MinimumValue"},
    {"Value", "MaximumValue"},
    {"Value", "MinimumIncrement"},
    {"Value", "CurrentValue", "d"},
    {"Value", "Text"},
};

// The interface's short name ("Text" for "org.a11y.atspi.Text"), or empty.
QString shortName(const QString& interface) {
  return interface.startsWith(kAtSpi) ? interface.mid(kAtSpi.size()) : QString();
}

// Whether the object serves the interface: those the bridge lists for it,
// and Component everywhere, which the bridge answers for any object. The
// interfaces newer bridges have and older ones lack (Qt 6.4 has neither a
// table cell's nor a selection's) are those its description of the object
// lists.
bool serves(QAccessibleInterface* object, const QString& path, const QString& interface,
            const QDBusVirtualObject* bridge) {
  if (interface == QLatin1String("Accessible") || interface == QLatin1String("Component")) {
    return true;
  }
  if (interface == QLatin1String("Application")) {
    return path == kRoot && object->role() == QAccessible::Application;
  }
  if (interface == QLatin1String("Action")) {
    return object->actionInterface() || object->valueInterface();
  }
  if (interface == QLatin1String("Text")) {
    return object->textInterface();
  }
  if (interface == QLatin1String("EditableText")) {
    // The bridge edits the value of any other object, at any offset.
    return object->editableTextInterface() && object->textInterface();
  }
  if (interface == QLatin1String("Value")) {
    return object->valueInterface();
  }
  if (interface == QLatin1String("Table")) {
    return object->tableInterface();
  }
  if (interface == QLatin1String("TableCell") || interface == QLatin1String("Selection")) {
    return bridge && bridge->introspect(path).contains(
                         QStringLiteral("<interface name=\"%1%2\">").arg(kAtSpi, interface));
  }
  return false;
}

const Method* methodOf(const QString& interface, const QString& member) {
  for (const Method& method : kMethods) {
    if (interface == QLatin1String(method.interface) && member == QLatin1String(method.member)) {
      return &method;
    }
  }
  return nullptr;
}

bool knownInterface(const QString& interface) {
  for (const Method& method : kMethods) {
    if (interface == QLatin1String(method.interface)) {
      return true;
    }
  }
  return false;
}

const Property* propertyOf(const QString& interface, const QString& name) {
  for (const Property& property : kProperties) {
    if (interface == QLatin1String(property.interface) && name == QLatin1String(property.name)) {
      return &property;
    }
  }
  return nullptr;
}

// The object a path names, as the bridge finds it.
QAccessibleInterface* objectAt(const QString& path) {
  if (path == kRoot) {
    return QAccessible::queryAccessibleInterface(qApp);
  }
  if (!path.startsWith(kObjects + QLatin1Char('/'))) {
    return nullptr;
  }
  bool number = false;
  const QAccessible::Id id = path.mid(kObjects.size() + 1).toUInt(&number);
  return number && id != 0 ? QAccessible::accessibleInterface(id) : nullptr;
}

// The bridge's object when the screen has taken its place: the bridge that
// serves the device event controller owns it.
QDBusVirtualObject* bridgeBehind(const QDBusConnection& connection, const QObject* screen) {
  QObject* owner = connection.objectRegisteredAt(kDeviceEvents);
  const auto found =
      owner ? owner->findChildren<QDBusVirtualObject*>(QString(), Qt::FindDirectChildrenOnly)
            : QList<QDBusVirtualObject*>();
  for (QDBusVirtualObject* bridge : found) {
    if (bridge != screen) {
      return bridge;
    }
  }
  return nullptr;
}

class AtSpiScreen final : public QDBusVirtualObject {
 public:
  explicit AtSpiScreen(QDBusVirtualObject* bridge = nullptr) { standBefore(bridge); }

  bool standsBeforeBridge() const { return bridge_; }
  // The screen hands what it lets through to bridge, and goes with it.
  void standBefore(QDBusVirtualObject* bridge) {
    bridge_ = bridge;
    setParent(bridge);
  }

  QString introspect(const QString& path) const override {
    return bridge_ ? bridge_->introspect(path) : QString();
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.type() != QDBusMessage::MethodCallMessage) {
      return false;
    }
    const QString interface = message.interface();
    if ((interface.isEmpty() || interface == kIntrospectable) &&
        message.member() == QLatin1String("Introspect") && message.signature().isEmpty()) {
      return false;  // D-Bus's own: Qt asks introspect()
    }
    if (!bridge_) {
      // A request before the program was back in its loop.
      standBefore(bridgeBehind(connection, this));
    }
    QAccessibleInterface* object = objectAt(message.path());
    const Request request(object, message, connection);
    if (!object || !object->isValid()) {
      request.fail(QDBusError::UnknownObject, message.path());
    } else if (interface == kPropertiesInterface) {
      properties(request);
    } else {
      call(request);
    }
    return true;
  }

 private:
  void call(const Request& request) {
    const QDBusMessage& message = request.message();
    const QString interface = shortName(message.interface());
    const Method* method = methodOf(interface, message.member());
    if (!method) {
      request.fail(
          knownInterface(interface) ? QDBusError::UnknownMethod : QDBusError::UnknownInterface,
          message.interface() + QLatin1Char('.') + message.member());
    } else if (!serves(request.object(), message.path(), interface, bridge_)) {
      request.fail(QDBusError::UnknownInterface, message.interface());
    } else if (message.signature() != QLatin1String(method->signature)) {
      request.fail(
          QDBusError::InvalidArgs,
          QStringLiteral("%1 takes (%2)").arg(message.member(), QLatin1String(method->signature)));
    } else if (!method->answer || !method->answer(request)) {
      forward(request);
    }
  }

  void properties(const Request& request) {
    const QDBusMessage& message = request.message();
    const QString member = message.member();
    const QString wanted = member == QLatin1String("GetAll") ? QStringLiteral("s")
                           : member == QLatin1String("Get")  ? QStringLiteral("ss")
                           : member == QLatin1String("Set")  ? QStringLiteral("ssv")
                                                             : QString();
    if (wanted.isEmpty()) {
      request.fail(QDBusError::UnknownMethod, member);
      return;
    }
    if (message.signature() != wanted) {
      request.fail(QDBusError::InvalidArgs, QStringLiteral("%1 takes (%2)").arg(member, wanted));
      return;
    }
    if (member == QLatin1String("GetAll") && request.string(0).startsWith(kDBus)) {
      request.reply({QVariantMap()});  // D-Bus's own interfaces have no properties
      return;
    }
    const QString interface = shortName(request.string(0));
    if (!knownInterface(interface) ||
        !serves(request.object(), message.path(), interface, bridge_)) {
      request.fail(QDBusError::UnknownInterface, request.string(0));
      return;
    }
    if (member == QLatin1String("GetAll")) {
      getAll(request, interface);
      return;
    }
    const Property* property = propertyOf(interface, request.string(1));
    if (!property) {
      request.fail(QDBusError::UnknownProperty, request.string(1));
    } else if (member == QLatin1String("Get")) {
      if (interface == QLatin1String("Table")) {
        atspi::answer::tableProperty(request, request.string(1));
      } else {
        forward(request);
      }
    } else {
      set(request, *property);
    }
  }

  void set(const Request& request, const Property& property) {
    if (!property.settable) {
      request.fail(QDBusError::PropertyReadOnly, QLatin1String(property.name));
      return;
    }
    const QVariant value =
        qvariant_cast<QDBusVariant>(request.message().arguments().value(2)).variant();
    const QMetaType wanted = QLatin1String(property.settable) == QLatin1String("i")
                                 ? QMetaType::fromType<int>()
                                 : QMetaType::fromType<double>();
    if (value.metaType() != wanted) {
      // The bridge takes a number from any variant, and never answered.
      request.fail(QDBusError::InvalidArgs,
                   QStringLiteral("%1 is of type %2")
                       .arg(QLatin1String(property.name), QLatin1String(property.settable)));
      return;
    }
    const bool application = QLatin1String(property.interface) == QLatin1String("Application");
    if (!forward(request)) {
      return;
    }
    // The bridge keeps the application's id without a word.
    if (application) {
      request.reply();
    }
  }

  // Each property as Get answers it: the game asks itself, through the bus
  // connection's own loop, so that both answers are one.
  void getAll(const Request& request, const QString& interface) {
    const QDBusConnection& connection = request.connection();
    QVariantMap all;
    for (const Property& property : kProperties) {
      if (interface != QLatin1String(property.interface)) {
        continue;
      }
      QDBusMessage get =
          QDBusMessage::createMethodCall(connection.baseService(), request.message().path(),
                                         kPropertiesInterface, QStringLiteral("Get"));
      get << request.string(0) << QString::fromLatin1(property.name);
      const QDBusMessage got = connection.call(get, QDBus::Block, kLoopbackMs);
      if (got.type() == QDBusMessage::ReplyMessage && got.arguments().size() == 1) {
        all.insert(QString::fromLatin1(property.name),
                   qvariant_cast<QDBusVariant>(got.arguments().first()).variant());
      }
    }
    request.reply({QVariant::fromValue(all)});
  }

  // Hands the request to the bridge; a request it leaves unanswered is
  // refused.
  bool forward(const Request& request) {
    if (bridge_ && bridge_->handleMessage(request.message(), request.connection())) {
      return true;
    }
    request.fail(QDBusError::Failed, QStringLiteral("not served"));
    return false;
  }

  QPointer<QDBusVirtualObject> bridge_;
};

// Takes the bridge's place before the bridge comes, when nothing is there.
void screenAhead() {
  QDBusConnection connection(kBusConnection);
  if (!connection.isConnected() || connection.objectRegisteredAt(kObjects)) {
    return;
  }
  auto* screen = new AtSpiScreen;
  if (!connection.registerVirtualObject(kObjects, screen, QDBusConnection::SubPath)) {
    delete screen;
  }
}

// Puts the bridge behind the screen: the bridge found behind a screen that
// came first, or the bridge that is in its place on the connection.
void screenBridge() {
  QDBusConnection connection(kBusConnection);
  if (!connection.isConnected()) {
    return;
  }
  QObject* registered = connection.objectRegisteredAt(kObjects);
  if (auto* screen = dynamic_cast<AtSpiScreen*>(registered)) {
    if (!screen->standsBeforeBridge()) {
      if (QDBusVirtualObject* bridge = bridgeBehind(connection, screen)) {
        screen->standBefore(bridge);
      } else {
        // A bridge of another shape: it never came, and serves nothing.
        qWarning("The game found no AT-SPI bridge behind its screen.");
        connection.unregisterObject(kObjects);
        delete screen;
      }
    }
    return;
  }
  auto* bridge = qobject_cast<QDBusVirtualObject*>(registered);
  if (!bridge) {
    return;
  }
  connection.unregisterObject(kObjects);
  auto* screen = new AtSpiScreen(bridge);
  if (!connection.registerVirtualObject(kObjects, screen, QDBusConnection::SubPath)) {
    delete screen;
    connection.registerVirtualObject(kObjects, bridge, QDBusConnection::SubPath);
  }
}

// Qt's bridge registers its object and embeds the game in the desktop's
// tree right after it tells the program that assistive technology is
// active, in the same call: the screen is registered at its place first (the
// bridge's registration then fails without a word), and the bridge is put
// behind it as soon as the program is back in its event loop, before any
// request is handled. A bridge that is in place already is put behind a
// screen then.
class BridgeWatch final : public QAccessible::ActivationObserver {
 public:
  void accessibilityActiveChanged(bool active) override {
    if (active) {
      screenAhead();
      QMetaObject::invokeMethod(qApp, &screenBridge, Qt::QueuedConnection);
    }
  }
};

}  // namespace

void screenAtSpiRequests() {
  static BridgeWatch* const watch = [] {
    auto* installed = new BridgeWatch;
    QAccessible::installActivationObserver(installed);
    return installed;
  }();
  if (QAccessible::isActive()) {
    watch->accessibilityActiveChanged(true);
  }
}

}  // namespace vkn::accessibility
