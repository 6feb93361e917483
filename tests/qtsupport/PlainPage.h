#pragma once

#include "ui/PropertyPage.h"

namespace pld::test {

// A page with nothing on it, standing in a wizard for the pages around the one under test.
class PlainPage : public PropertyPage {
public:
    explicit PlainPage(Prompts& prompts, QString title = "Step") : PropertyPage(prompts, std::move(title)) {}
};

} // namespace pld::test
