#pragma once

#include <QLabel>

namespace mv {

// A caption that runs its option when clicked, like the option button beside it.
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

} // namespace mv
