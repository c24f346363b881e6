// The drop-down colour button: it shows its colour; a click opens a palette of swatches in ten columns and a
// second button ("other") that opens the desktop's colour dialog. Its value is the colour the user chose, or
// its automatic colour while none has been chosen. A colour chosen by the user is reported with the control id;
// a colour set by the program is not.
#pragma once

#include <QString>
#include <QToolButton>
#include <functional>
#include <optional>
#include <span>

#include "ui/framework/png_button.h"

class QMenu;

namespace tessel {

class CColourButton : public QToolButton {
    Q_OBJECT
public:
    // Asks the user for a colour, starting from initial; nothing when cancelled.
    using ColourDialog = std::function<std::optional<ColourRef>(ColourRef initial, QWidget* parent)>;

    static constexpr int kPaletteColumns = 10;
    // The palette's swatches, row by row.
    static std::span<const ColourRef> PaletteColours();

    explicit CColourButton(QWidget* parent = nullptr, int controlId = 0);
    ~CColourButton() override;

    int ControlId() const { return controlId_; }
    // The colour shown and returned, without reporting it.
    void SetColour(ColourRef colour);
    // The chosen colour, or the automatic colour while none is chosen.
    ColourRef Colour() const { return chosen_.value_or(automatic_); }
    void SetAutomaticColour(ColourRef colour);
    // The text of the palette's second button.
    void SetOtherText(const QString& text);
    // Replaces the desktop's colour dialog (tests answer for the user).
    void SetColourDialog(ColourDialog dialog) { dialog_ = std::move(dialog); }

    // What a swatch of the palette does: the colour becomes the chosen one and is reported.
    void Choose(ColourRef colour);
    // What the palette's second button does: the colour dialog, and its colour chosen unless cancelled.
    void ChooseOther();
    // The drop-down palette (a menu that holds the swatches and the second button).
    QMenu* Palette() const { return palette_; }

signals:
    void ColourChosen(int controlId, ColourRef colour);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildPalette();
    void ShowColour();

    int controlId_;
    std::optional<ColourRef> chosen_;
    ColourRef automatic_ = 0;
    ColourDialog dialog_;
    QMenu* palette_ = nullptr;
    QToolButton* otherButton_ = nullptr;
};

}  // namespace tessel
