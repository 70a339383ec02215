#pragma once
// The page frame of every secondary screen: the desert background, a header with the title, and the
// navigation between the five main sections (side rail on desktop, bottom bar on phones).

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QBoxLayout;

class DesertScaffold : public QWidget {
  Q_OBJECT
 public:
  // `currentSection` is 0..4, or -1 for none. The scaffold takes ownership of the body and the actions.
  DesertScaffold(const QString& title, QWidget* body, int currentSection = -1, bool showBack = true,
                 QList<QWidget*> actions = {}, QWidget* parent = nullptr);

  // The screen of a main section (1..4), built when the section is chosen; section screens register
  // themselves here. Section 0 is always the root route (the home screen).
  using SectionBuilder = std::function<QWidget*()>;
  static void setSectionScreen(int index, SectionBuilder build);

  int currentSection() const { return _current; }
  bool isDesktop() const { return _desktop; }
  QWidget* body() const { return _body; }
  QString title() const { return _title; }
  // On desktop the body is at most 980 wide unless the screen needs the whole width (a bracket).
  void setWideBody(bool wide);
  // A screen whose title follows its state (the sign-in screen's modes).
  void setTitle(const QString& title);

  // Choosing a section: nothing for the current one; the home section pops back to the first route;
  // any other replaces the current route by the section's screen.
  void _onTab(int index);
  // The back button: pops the current route when there is one to go back to.
  void goBack();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _build(bool desktop);
  QWidget* _header(bool desktop);

  QString _title;
  QPointer<QWidget> _body;
  int _current;
  bool _showBack;
  QList<QPointer<QWidget>> _actions;
  bool _desktop = false;
  bool _built = false;
  bool _wideBody = false;
  QPointer<class GoldText> _titleText;
  QWidget* _frame = nullptr;  // everything but the background, rebuilt when the layout changes
};
