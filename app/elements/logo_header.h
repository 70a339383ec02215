#pragma once
// The logo block of the home and welcome screens: ornaments, the framed logo, the title and its tagline.

#include <QImage>
#include <QWidget>

class LogoHeader : public QWidget {
  Q_OBJECT
 public:
  // `logo` is an asset path ("assets/images/logo.png"), looked up among the embedded resources first.
  LogoHeader(const QString& title, const QString& logo, QWidget* parent = nullptr);

  bool hasLogo() const { return !_logo.isNull(); }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _title;
  QImage _logo;
};
