/*
 * Loads up to four state pictures once and hands out pointers to the resulting surfaces as a
 * FaceSet.
 */
#include "ui/framework/dialog_faces.h"

#include <utility>

namespace tessel {

void DialogFaces::LoadOnce(const DialogFacePictures& pictures, const std::string& programDir, QSize clientSize,
                           const std::function<void(const std::string& error)>& failed) {
    if (loaded_) return;
    // Set before loading, so a failed picture is not tried again on later calls.
    loaded_ = true;
    pictures_ = pictures;
    for (auto [surface, picture] : {std::pair{&normal_, pictures_.normal}, std::pair{&hover_, pictures_.hover},
                                    std::pair{&pressed_, pictures_.pressed}, std::pair{&disabled_, pictures_.disabled}}) {
        if (picture == nullptr) continue;
        std::string error;
        if (!LoadStateSurface(*surface, programDir, picture, clientSize, &error)) failed(error);
    }
}

FaceSet DialogFaces::Faces() const {
    const StateSurface* disabled = pictures_.disabled != nullptr ? &disabled_ : &pressed_;
    // These pointers refer to members, so this object must outlive the set and stay in place.
    return FaceSet{&normal_, &hover_, &pressed_, disabled, &normal_};
}

}  // namespace tessel
