#pragma once
// The chat of an online game: a sheet that rises from the bottom of the game screen over a dimmed page,
// with the messages as bubbles (the local player's in gold on the left, the opponent's in brown on the
// right, newest at the bottom) and an input line. Sending is the screen's work: the sheet only asks.

#include <QList>
#include <QString>

#include "chat_msg.h"
#include "elements/overlay_dialog.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;
class KitButton;

class ChatSheet : public OverlayDialog {
  Q_OBJECT
 public:
  static constexpr int kMaxChars = 50;
  static constexpr int kListHeight = 240;

  explicit ChatSheet(QWidget* parent);

  void setMessages(const QList<ChatMsg>& messages);
  // Shows the sheet over its parent (rising from the bottom) with the keyboard in the input line.
  void open();
  void close();
  bool isOpen() const { return _open; }

  // Escape and the back action close the sheet.
  void cancel() override;
  // Jumps to the end of the rise (pictures and tests).
  void finishRise();

  // The parts, for tests and pictures.
  QLineEdit* input() const { return _input; }
  KitButton* sendButton() const { return _sendButton; }
  // The bubbles now in the list, oldest first.
  QList<QWidget*> bubbles() const;
  // The sheet itself, in the veil's coordinates (its place once risen).
  QRect sheetRect() const;

 signals:
  void sendRequested(const QString& text);
  void closed();

 protected:
  void place() override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void _send();
  void _rebuild();
  void _scrollToNewest();

  bool _open = false;
  QList<ChatMsg> _messages;
  QWidget* _sheet = nullptr;
  QScrollArea* _scroll = nullptr;
  QWidget* _listBody = nullptr;
  QVBoxLayout* _listLayout = nullptr;
  QLabel* _empty = nullptr;
  QLineEdit* _input = nullptr;
  KitButton* _sendButton = nullptr;
  QVariantAnimation* _rise = nullptr;
  double _risen = 1;  // 0 below the page .. 1 in place
};
