#pragma once
// A row of single-choice chips: the chosen one gold with bold text, the others dark; a tap chooses. Rows
// too wide for their place wrap onto further lines.

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class ChoiceChip;

class ChoiceChips : public QWidget {
  Q_OBJECT
 public:
  // `choices` are (value, label) pairs in reading order.
  ChoiceChips(const QString& objectName, const QList<QPair<QString, QString>>& choices, const QString& chosen,
              QWidget* parent = nullptr);

  QString chosen() const { return _chosen; }
  // Chooses `value` as a tap on its chip would; an unknown value does nothing.
  void choose(const QString& value);
  QStringList labels() const;

 signals:
  void changed(const QString& value);

 private:
  QList<QPair<QString, ChoiceChip*>> _chips;
  QString _chosen;
};
