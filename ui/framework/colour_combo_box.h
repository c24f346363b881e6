// A palette list box: a drop-down list of colour swatches without text. The program reads the line index, not
// the colour. A line the user picks is reported with the control id; a selection set by the program is not.
#pragma once

#include <QComboBox>
#include <span>

#include "ui/framework/png_button.h"

namespace tessel {

class CColorComboBox : public QComboBox {
    Q_OBJECT
public:
    CColorComboBox(QWidget* parent, int controlId, std::span<const ColourRef> colours);

    int ControlId() const { return controlId_; }
    // The line's colour; black for a line the box does not have.
    ColourRef LineColour(int line) const;
    // Selects a line without reporting it; a line the box does not have leaves it without a selection.
    void SetSelection(int line);

signals:
    void LinePicked(int controlId, int line);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void DrawSwatches();

    int controlId_;
};

}  // namespace tessel
