// The button faces of a skinned dialog: one full-window picture per button state (normal, hover, pressed and,
// when the skin has one, disabled), from which every image button of the dialog cuts its faces.
#pragma once

#include <QSize>
#include <functional>
#include <string>

#include "ui/framework/skin_placement.h"

namespace tessel {

// The state pictures, relative to the program folder; a dialog without a disabled picture shows its disabled
// buttons pressed.
struct DialogFacePictures {
    const char* normal = nullptr;
    const char* hover = nullptr;
    const char* pressed = nullptr;
    const char* disabled = nullptr;
};

class DialogFaces {
public:
    // Loads the pictures at the dialog's client size, on the first call only; a picture that cannot be used is
    // reported through failed (its reason names the file) and leaves its faces blank: the dialog still works.
    void LoadOnce(const DialogFacePictures& pictures, const std::string& programDir, QSize clientSize,
                  const std::function<void(const std::string& error)>& failed);
    // The faces for PlaceImageButton; checked buttons look normal.
    FaceSet Faces() const;

private:
    DialogFacePictures pictures_;
    bool loaded_ = false;
    StateSurface normal_, hover_, pressed_, disabled_;
};

}  // namespace tessel
