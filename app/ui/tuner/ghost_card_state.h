// The ghost station's card on the tuner's dial.
#pragma once

#include "core/morse.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QStringList>

namespace olvani {

// The ghost station's card keys OLVANI in Morse: given the loop's progress v,
// it is lit while a dot or dash sounds, with the letter it belongs to.
class GhostCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double v READ v WRITE setV NOTIFY vChanged)
    Q_PROPERTY(bool lit READ lit NOTIFY frameChanged)
    // The letter being sent (an index into letters), −1 in every silence.
    Q_PROPERTY(int letter READ letter NOTIFY frameChanged)
    Q_PROPERTY(QStringList letters READ letters CONSTANT)
    Q_PROPERTY(QStringList codes READ codes CONSTANT)
    // One loop: 68 units of 150 ms.
    Q_PROPERTY(int loopMs READ loopMs CONSTANT)
public:
    explicit GhostCardState(QObject* parent = nullptr);

    double v() const { return _v; }
    void setV(double v);
    bool lit() const { return _frame.lit; }
    int letter() const { return _frame.letter; }
    QStringList letters() const;
    QStringList codes() const;
    int loopMs() const { return totalUnits(_spans) * morseUnitMs; }

signals:
    void vChanged();
    void frameChanged();

private:
    QList<MorseSpan> _spans;
    double _v = -1;
    MorseFrame _frame;
};

}  // namespace olvani
