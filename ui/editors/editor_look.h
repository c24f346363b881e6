// The key editor's look for its plain controls and button captions: labels and check boxes drawn on the skin
// in a light grey, image buttons with the program's state colours.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <memory>

namespace tessel {

class CPngButton;

// A label on a transparent background in the editor's text colour.
std::unique_ptr<QLabel> MakeLabel(QWidget& parent);
// A check box without text on a transparent background (its caption is a label beside it).
std::unique_ptr<QCheckBox> MakeCheckBox(QWidget& parent);
// The button draws its text in the program's state colours and font.
void StyleButtonText(CPngButton& button);

}  // namespace tessel
