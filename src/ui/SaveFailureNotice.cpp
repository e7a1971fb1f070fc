/*
 * Watches for failing saves and shows a label for a while at the first sign of one. The flag is
 * static, so it outlives the component and ends the check in later scenes too.
 */
#include "ui/SaveFailureNotice.h"

#include "core/DataHandler.h"
#include "core/Util.h"
#include "engine/platform/DataDirectory.h"
#include "engine/ui/Label.h"
#include "ui/DocumentElements.h"

namespace game {

bool SaveFailureNotice::Told = false;

void SaveFailureNotice::describe(eng::Fields& f) {
    f.field("showTime", showTime);
}

void SaveFailureNotice::start() {
    label = &requiredElement<eng::Label>(*this, documentRoot(*this), "SaveFailureLabel");
    label->setVisible(false);
}

void SaveFailureNotice::update() {
    if (Told)
        return;
    std::shared_ptr<DataHandler> store = DataHandler::Instance();
    if ((store && store->savesFailing()) || eng::DataDirectory::storageLost())
        show();
}

void SaveFailureNotice::show() {
    // Set before anything else, so update() cannot start a second timer.
    Told = true;
    label->setVisible(true);
    startRoutine(Util::Schedule([this] { label->setVisible(false); }, showTime));
}

}  // namespace game
