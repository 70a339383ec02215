#pragma once
// A row of the lobby's menu: an icon in a gold disc at the start (the right), the title over the subtitle,
// and a chevron pointing on (to the left), on a brown card with a gold rim.

#include "elements/kit_button.h"

class LobbyMenuButton : public KitButton {
  Q_OBJECT
 public:
  LobbyMenuButton(const QString& icon, const QString& title, const QString& subtitle,
                  QWidget* parent = nullptr);

  QString title() const { return text(); }
  QString subtitle() const { return _subtitle; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _icon;
  QString _subtitle;
};
