#include "AtSpiAnswers.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QGuiApplication>
#include <algorithm>
#include <limits>

namespace vkn::atspi {

// An object as AT-SPI refers to it, (so); a text range of GetBoundedRanges,
// (iisv).
struct ObjectReference {
  QString service;
  QDBusObjectPath path;
};
struct TextRange {
  int start = 0;
  int end = 0;
  QString content;
  QDBusVariant data;
};

}  // namespace vkn::atspi

Q_DECLARE_METATYPE(vkn::atspi::ObjectReference)
Q_DECLARE_METATYPE(vkn::atspi::TextRange)

namespace vkn::atspi {

// The types' D-Bus forms, found by argument-dependent lookup.
QDBusArgument& operator<<(QDBusArgument& argument, const ObjectReference& reference) {
  argument.beginStructure();
  argument << reference.service << reference.path;
  argument.endStructure();
  return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, ObjectReference& reference) {
  argument.beginStructure();
  argument >> reference.service >> reference.path;
  argument.endStructure();
  return argument;
}
QDBusArgument& operator<<(QDBusArgument& argument, const TextRange& range) {
  argument.beginStructure();
  argument << range.start << range.end << range.content << range.data;
  argument.endStructure();
  return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, TextRange& range) {
  argument.beginStructure();
  argument >> range.start >> range.end >> range.content >> range.data;
  argument.endStructure();
  return argument;
}

namespace {

void registerTypes() {
  static const bool registered = [] {
    qDBusRegisterMetaType<ObjectReference>();
    qDBusRegisterMetaType<TextRange>();
    qDBusRegisterMetaType<QList<TextRange>>();
    return true;
  }();
  (void)registered;
}

constexpr uint kScreen = 0;  // AT-SPI's coordinate types
constexpr uint kWindow = 1;
constexpr uint kParent = 2;

// The window an object's window coordinates count from, as the bridge finds
// it: the nearest dialog or window above it, or the top of its tree.
QAccessibleInterface* windowOf(QAccessibleInterface* object) {
  QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
  // A tree is not deep; the count only guards against a parent chain that
  // loops.
  for (int depth = 0; object && depth < 64; ++depth) {
    const QAccessible::Role role = object->role();
    QAccessibleInterface* parent = object->parent();
    if (role == QAccessible::Dialog || role == QAccessible::Window || !parent ||
        parent == application) {
      return object;
    }
    object = parent;
  }
  return nullptr;
}

// Where coordinates of the type count from, on the screen.
bool originOf(QAccessibleInterface* object, uint type, QPoint* origin) {
  *origin = {};
  QAccessibleInterface* upper = nullptr;
  switch (type) {
    case kScreen:
      return true;
    case kWindow:
      upper = windowOf(object);
      break;
    case kParent:
      upper = object->parent();
      break;
    default:
      return false;
  }
  if (upper) {
    *origin = upper->rect().topLeft();
  }
  return true;
}

bool inRange(int index, int count) {
  return index >= 0 && index < count;
}

QVariantList extents(const QRect& rect) {
  return {rect.x(), rect.y(), rect.width(), rect.height()};
}

}  // namespace

Request::Request(QAccessibleInterface* object, const QDBusMessage& message,
                 const QDBusConnection& connection)
    : object_(object), message_(message), connection_(connection) {
  registerTypes();
}

int Request::integer(int index) const {
  return message_.arguments().value(index).toInt();
}

uint Request::unsignedInteger(int index) const {
  return message_.arguments().value(index).toUInt();
}

QString Request::string(int index) const {
  return message_.arguments().value(index).toString();
}

void Request::reply(const QVariantList& values) const {
  connection_.send(message_.createReply(values));
}

void Request::fail(QDBusError::ErrorType type, const QString& why) const {
  connection_.send(message_.createErrorReply(type, why));
}

QVariant Request::reference(QAccessibleInterface* target) const {
  return QVariant::fromValue(
      ObjectReference{connection_.baseService(), QDBusObjectPath(pathOf(target))});
}

QString pathOf(QAccessibleInterface* target) {
  if (!target || !target->isValid()) {
    return QStringLiteral("/org/a11y/atspi/null");
  }
  if (target->role() == QAccessible::Application) {
    return QStringLiteral("/org/a11y/atspi/accessible/root");
  }
  return QStringLiteral("/org/a11y/atspi/accessible/") +
         QString::number(QAccessible::uniqueId(target));
}

bool toScreen(QAccessibleInterface* object, uint type, QPoint* point) {
  QPoint origin;
  if (!originOf(object, type, &origin)) {
    return false;
  }
  // A client's point may be anywhere: one beyond the coordinates' range is
  // at their end, where nothing is.
  auto add = [](int a, int b) {
    return static_cast<int>(std::clamp<qint64>(qint64(a) + b, std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
  };
  *point = QPoint(add(point->x(), origin.x()), add(point->y(), origin.y()));
  return true;
}

bool fromScreen(QAccessibleInterface* object, uint type, QRect* rect) {
  QPoint origin;
  if (!originOf(object, type, &origin)) {
    return false;
  }
  rect->translate(-origin);
  return true;
}

namespace answer {

namespace {

QString badCoordinates() {
  return QStringLiteral("unknown coordinate type");
}

// The table's cell at row and column, when it is one that covers them: a
// table may answer any row and column with a cell of no place (Qt 6.4's
// bridge asks for the extent of whatever it gets), which is none to a
// client.
QAccessibleInterface* cellCovering(QAccessibleTableInterface* table, int row, int column) {
  QAccessibleInterface* cell = table->cellAt(row, column);
  QAccessibleTableCellInterface* place =
      cell && cell->isValid() ? cell->tableCellInterface() : nullptr;
  if (!place) {
    return nullptr;
  }
  const qint64 top = place->rowIndex();
  const qint64 left = place->columnIndex();
  if (top < 0 || left < 0 || row < top || row >= top + place->rowExtent() || column < left ||
      column >= left + place->columnExtent()) {
    return nullptr;
  }
  return cell;
}

// The cell that is the table's child at index, with its place.
QAccessibleTableCellInterface* childCell(QAccessibleInterface* object, int index) {
  if (!inRange(index, object->childCount())) {
    return nullptr;
  }
  QAccessibleInterface* child = object->child(index);
  return child && child->isValid() ? child->tableCellInterface() : nullptr;
}

QAccessibleInterface* firstOf(const QList<QAccessibleInterface*>& cells) {
  return cells.isEmpty() ? nullptr : cells.first();
}

QVariant variant(const QVariant& value) {
  return QVariant::fromValue(QDBusVariant(value));
}

}  // namespace

void childAtIndex(const Request& request) {
  QAccessibleInterface* object = request.object();
  const int index = request.integer(0);
  // Qt's own scroll areas read their list of children at any index.
  request.reply(
      {request.reference(inRange(index, object->childCount()) ? object->child(index) : nullptr)});
}

void accessibleAtPoint(const Request& request) {
  QPoint point(request.integer(0), request.integer(1));
  if (!toScreen(request.object(), request.unsignedInteger(2), &point)) {
    request.fail(QDBusError::InvalidArgs, badCoordinates());
    return;
  }
  // The deepest object there; the depth is bounded, as a tree is, should an
  // object name itself or an ancestor.
  QAccessibleInterface* found = nullptr;
  QAccessibleInterface* below = request.object()->childAt(point.x(), point.y());
  for (int depth = 0; below && below != found && depth < 64; ++depth) {
    found = below;
    below = found->childAt(point.x(), point.y());
  }
  request.reply({request.reference(found)});
}

void rangeExtents(const Request& request) {
  QAccessibleTextInterface* text = request.object()->textInterface();
  const int count = text->characterCount();
  const int start = std::clamp(request.integer(0), 0, count);
  const int end = request.integer(1) == -1 ? count : std::clamp(request.integer(1), 0, count);
  // The characters of the range only, however far apart the offsets asked:
  // the bridge walks every offset between them (2^32 steps at most).
  QRect rect;
  for (int offset = start; offset < end; ++offset) {
    rect |= text->characterRect(offset);
  }
  if (!fromScreen(request.object(), request.unsignedInteger(2), &rect)) {
    request.fail(QDBusError::InvalidArgs, badCoordinates());
    return;
  }
  request.reply(extents(end > start ? rect : QRect(-1, -1, 0, 0)));
}

void boundedRanges(const Request& request) {
  // None: the game's texts are names and short boxes, read whole. The bridge
  // gives an empty list of a type it has not registered, and no answer.
  request.reply({QVariant::fromValue(QList<TextRange>())});
}

void characterAtOffset(const Request& request) {
  QAccessibleTextInterface* text = request.object()->textInterface();
  const int offset = request.integer(0);
  const int count = text->characterCount();
  // The character's code point (Qt 6.4's bridge gave the first byte of its
  // local encoding); 0 outside the text.
  QString character = inRange(offset, count) ? text->text(offset, offset + 1) : QString();
  if (character.size() == 1 && character.front().isHighSurrogate() && offset + 1 < count) {
    character = text->text(offset, offset + 2);
  }
  const QList<uint> points = character.toUcs4();
  request.reply({static_cast<int>(points.value(0))});
}

void offsetAtPoint(const Request& request) {
  QPoint point(request.integer(0), request.integer(1));
  // Qt 6.4's bridge took the window of any object to be there.
  if (!toScreen(request.object(), request.unsignedInteger(2), &point)) {
    request.fail(QDBusError::InvalidArgs, badCoordinates());
    return;
  }
  request.reply({request.object()->textInterface()->offsetAtPoint(point)});
}

void insertText(const Request& request) {
  // The length a client gives is that of the text it sends, at most: the
  // bridge made the text that long, gigabytes for a length near 2^31.
  const QString sent = request.string(1);
  const qsizetype length = std::clamp<qsizetype>(request.integer(2), 0, sent.size());
  request.object()->editableTextInterface()->insertText(request.integer(0), sent.left(length));
  request.reply({true});
}

void setCurrentValue(const Request& request) {
  // The bridge reads this method's value where the property's would be.
  request.object()->valueInterface()->setCurrentValue(request.message().arguments().value(0));
  request.reply();
}

bool selectionOutOfRange(const Request& request) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
  const QString member = request.message().member();
  QAccessibleInterface* object = request.object();
  QAccessibleSelectionInterface* selection = object->selectionInterface();
  const int index = request.integer(0);
  if (member == QLatin1String("GetSelectedChild")) {
    if (!inRange(index, selection->selectedItemCount())) {
      request.reply({request.reference(nullptr)});
      return true;
    }
  } else if (member == QLatin1String("DeselectSelectedChild")) {
    if (!inRange(index, selection->selectedItemCount())) {
      request.reply({false});
      return true;
    }
  } else if (member == QLatin1String("SelectChild") || member == QLatin1String("DeselectChild") ||
             member == QLatin1String("IsChildSelected")) {
    if (!inRange(index, object->childCount())) {
      request.reply({false});
      return true;
    }
  }
#else
  (void)request;
#endif
  return false;
}

void tableProperty(const Request& request, const QString& property) {
  QAccessibleTableInterface* table = request.object()->tableInterface();
  if (property == QLatin1String("NRows")) {
    request.reply({variant(table->rowCount())});
  } else if (property == QLatin1String("NColumns")) {
    request.reply({variant(table->columnCount())});
  } else if (property == QLatin1String("NSelectedRows")) {
    request.reply({variant(table->selectedRowCount())});
  } else if (property == QLatin1String("NSelectedColumns")) {
    request.reply({variant(table->selectedColumnCount())});
  } else if (property == QLatin1String("Caption")) {
    request.reply({variant(request.reference(table->caption()))});
  } else if (property == QLatin1String("Summary")) {
    request.reply({variant(request.reference(table->summary()))});
  } else {
    request.fail(QDBusError::UnknownProperty, property);
  }
}

// The bridge's own table code takes any table to have a cell wherever a
// client asks, its index to be row * columns + column, and a table cell to
// be a table: each of these crashed the game. Here every answer comes from
// the table and its cells.
void table(const Request& request) {
  QAccessibleInterface* object = request.object();
  QAccessibleTableInterface* table = object->tableInterface();
  const QString member = request.message().member();
  const int first = request.integer(0);
  const int second = request.integer(1);
  auto is = [&](const char* name) { return member == QLatin1String(name); };

  if (is("GetAccessibleAt")) {
    request.reply({request.reference(cellCovering(table, first, second))});
  } else if (is("GetIndexAt")) {
    QAccessibleInterface* cell = cellCovering(table, first, second);
    request.reply({cell ? object->indexOfChild(cell) : -1});
  } else if (is("GetRowAtIndex") || is("GetColumnAtIndex")) {
    QAccessibleTableCellInterface* cell = childCell(object, first);
    request.reply({!cell ? -1 : is("GetRowAtIndex") ? cell->rowIndex() : cell->columnIndex()});
  } else if (is("GetRowDescription")) {
    request.reply({table->rowDescription(first)});
  } else if (is("GetColumnDescription")) {
    request.reply({table->columnDescription(first)});
  } else if (is("GetRowExtentAt") || is("GetColumnExtentAt")) {
    QAccessibleInterface* cell = cellCovering(table, first, second);
    QAccessibleTableCellInterface* place = cell ? cell->tableCellInterface() : nullptr;
    request.reply({!place ? 0 : is("GetRowExtentAt") ? place->rowExtent() : place->columnExtent()});
  } else if (is("GetRowHeader")) {
    // The row's header: the first cell's, or that cell itself.
    QAccessibleInterface* cell = cellCovering(table, first, 0);
    QAccessibleInterface* header =
        cell ? firstOf(cell->tableCellInterface()->rowHeaderCells()) : nullptr;
    if (!header && cell && cell->role() == QAccessible::RowHeader) {
      header = cell;
    }
    request.reply({request.reference(header)});
  } else if (is("GetColumnHeader")) {
    QAccessibleInterface* cell = cellCovering(table, 0, first);
    request.reply({request.reference(cell ? firstOf(cell->tableCellInterface()->columnHeaderCells())
                                          : nullptr)});
  } else if (is("GetSelectedRows")) {
    request.reply({QVariant::fromValue(table->selectedRows())});
  } else if (is("GetSelectedColumns")) {
    request.reply({QVariant::fromValue(table->selectedColumns())});
  } else if (is("IsRowSelected")) {
    request.reply({table->isRowSelected(first)});
  } else if (is("IsColumnSelected")) {
    request.reply({table->isColumnSelected(first)});
  } else if (is("IsSelected")) {
    QAccessibleInterface* cell = cellCovering(table, first, second);
    request.reply({cell && cell->tableCellInterface()->isSelected()});
  } else if (is("AddRowSelection")) {
    request.reply({table->selectRow(first)});
  } else if (is("AddColumnSelection")) {
    request.reply({table->selectColumn(first)});
  } else if (is("RemoveRowSelection")) {
    request.reply({table->unselectRow(first)});
  } else if (is("RemoveColumnSelection")) {
    request.reply({table->unselectColumn(first)});
  } else if (is("GetRowColumnExtentsAtIndex")) {
    QAccessibleTableCellInterface* cell = childCell(object, first);
    if (cell && cell->rowIndex() >= 0 && cell->columnIndex() >= 0) {
      request.reply({true, cell->rowIndex(), cell->columnIndex(), cell->rowExtent(),
                     cell->columnExtent(), cell->isSelected()});
    } else {
      request.reply({false, -1, -1, 0, 0, false});
    }
  } else {
    request.fail(QDBusError::UnknownMethod, member);
  }
}

}  // namespace answer
}  // namespace vkn::atspi
