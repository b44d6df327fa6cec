#pragma once

#include <QAccessibleInterface>

namespace vkn {

// Qt's own interface for an object, with some of its answers changed by a
// subclass. Qt's interfaces for menus and their items are not public: the
// wrapper has Qt make its own (through makeQt) and hands everything it does
// not change to it.
class WrappedInterface : public QAccessibleInterface {
 public:
  // Whether Qt is making its own interface now: the game's factory then
  // gives none.
  static bool& makingQt();

  ~WrappedInterface() override;

  bool isValid() const override;
  QObject* object() const override;
  QWindow* window() const override;
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation match) const override;
  QAccessibleInterface* focusChild() const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int index) const override;
  int childCount() const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text t, const QString& text) override;
  QRect rect() const override;
  QAccessible::Role role() const override;
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

 protected:
  WrappedInterface(QObject* object, QAccessibleInterface* qt);
  QAccessibleInterface* qt() const;

  // Qt's own interface for object, made while the game's factory stands
  // aside (make asks Qt for it, for instance through the object's menu).
  // Null when Qt has none.
  template <class Make>
  static QAccessibleInterface* makeQt(Make make) {
    if (makingQt()) {
      return nullptr;
    }
    makingQt() = true;
    QAccessibleInterface* made = make();
    makingQt() = false;
    return made;
  }

 private:
  QObject* object_;
  QAccessible::Id qt_;
};

}  // namespace vkn
