#pragma once
// A small customisation panel for the tests: a camera orbit (speed 2, sensitivity 7, so that
// "unchanged" can be told from what the panel writes), and a root "Panel" carrying any components
// a test puts before its Customm, seven buttons with a caption each and the six section panels,
// whose contents a test can fill.
#include <string>

namespace rm::test {

inline const char* const kSections[] = {"JantC", "spoilerC", "RenkC", "dumanC", "camlarC", "plakaC"};
inline const char* const kPanelButtons[] = {"Jant", "Spoiler", "Renk", "Camlar", "Duman", "Plaka", "Kapat"};

struct PanelScene {
    bool orbit = true;
    std::string components_before;  // JSON components placed on Panel before Customm, comma-ended
    std::string paint;              // children of RenkC
    std::string windows;            // children of camlarC
    bool paint_shown = true;        // whether the scene builds RenkC shown
    std::string extra_objects;      // more root objects, comma-started

    std::string json() const {
        std::string s = R"({"objects": [)";
        if (orbit)
            s += R"({"name": "Orbit", "tag": "CameraRotate",
                     "components": [{"type": "CameraRotate", "speed": 2, "sensitivity": 7}]},)";
        s += R"({"name": "Panel", "components": [)" + components_before + R"({"type": "Customm",
            "jant": "Panel/Jant", "spoiler": "Panel/Spoiler", "Renk": "Panel/Renk", "camlar": "Panel/Camlar",
            "duman": "Panel/Duman", "plaka": "Panel/Plaka", "kapat": "Panel/Kapat",
            "JantC": "Panel/JantC", "spoilerC": "Panel/spoilerC", "RenkC": "Panel/RenkC", "dumanC": "Panel/dumanC",
            "plakaC": "Panel/plakaC", "camlarC": "Panel/camlarC",
            "jantt": "Panel/Jant/Text", "spoilerr": "Panel/Spoiler/Text", "renkk": "Panel/Renk/Text"}],
          "children": [)";
        for (const char* b : kPanelButtons)
            s += std::string(R"({"name": ")") + b + R"(", "components": [{"type": "Button"}], "children": [
                     {"name": "Text", "components": [{"type": "Label", "text": "built )" + b + R"("}]}]},)";
        for (const char* c : kSections) {
            const std::string name = c;
            s += R"({"name": ")" + name + R"(")";
            if (name == "RenkC") s += std::string(R"(, "shown": )") + (paint_shown ? "true" : "false");
            const std::string& kids = name == "RenkC" ? paint : name == "camlarC" ? windows : std::string();
            if (!kids.empty()) s += R"(, "children": [)" + kids + "]";
            s += name == "plakaC" ? "}" : "},";
        }
        return s + "]}" + extra_objects + "]}";
    }
};

}  // namespace rm::test
