#include "services/share/ShareNotice.h"

#include "core/Runtime.h"
#include "scene/Image.h"

namespace Common::Services {

const char* ShareNotice::message(const rt::ShareOutcome& o) {
    if (o.textCopied && o.fileOpened) return "Invitation copied to the clipboard, picture opened: paste it where you share";
    // Where the picture is nowhere the player can find it (a browser's own
    // files), the notice does not send them looking for it.
    if (o.textCopied)
        return o.pictureKept ? "Invitation copied to the clipboard; the picture is in the temporary folder"
                             : "Invitation copied to the clipboard: paste it where you share";
    if (o.fileOpened) return "Picture opened; the invitation could not be copied";
    return o.pictureKept ? "Nothing here can share: the picture is in the temporary folder"
                         : "Nothing here can share or copy the invitation";
}

// Real seconds: a paused match must not keep the notice up for ever.
rt::Routine ShareNotice::hideLater(int generation) {
    co_await rt::realSeconds(kSeconds);
    if (generation == generation_) object().setActive(false);
}

void ShareNotice::show(rt::Runtime& rt, const rt::ShareOutcome& outcome) {
    rt::Object* o = rt.root().child("ShareNotice");
    if (!o) {
        o = &rt.root().createChild("ShareNotice");
        o->setSurvivesScreenChange(true);
        o->size = {rt::kReferenceSize.x - 80, 150};
        o->localPosition = {rt::kReferenceSize.x / 2, rt::kReferenceSize.y - 330, 0};
        o->add<rt::Panel>(rt::Color{0.05f, 0.07f, 0.16f, 0.94f}, 40);
        rt::Object& line = o->createChild("Text");
        line.size = {o->size.x - 60, o->size.y - 20};
        rt::TextStyle style;
        style.size = 40;
        style.color = {1, 1, 1, 1};
        line.add<rt::Text>("", style);
        o->add<ShareNotice>();
    }
    o->setActive(true);
    o->setSiblingIndex(int(rt.root().childCount()) - 1);
    o->child("Text")->get<rt::Text>()->text = message(outcome);
    auto* notice = o->get<ShareNotice>();
    notice->startRoutine(notice->hideLater(++notice->generation_));
}

}  // namespace Common::Services
