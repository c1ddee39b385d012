#pragma once
// A window template checked against its layout table: every control where the layout puts it
// (kind, caption, rectangle in dialog units), and nothing more than the layout lists but for the
// controls a window adds of its own (a hidden default button).

#include "platform/DialogTemplate.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace test_support {

struct ExpectedControl {
    int id; // IDC_STATIC: found by its caption
    ControlKind kind;
    const char* caption;
    QRect rect;
};

struct WindowLayout {
    std::string name;
    std::function<DialogTemplate()> make;
    const char* caption;
    QSize size;
    std::vector<ExpectedControl> controls;
    std::vector<int> extraIds = {}; // controls of the window's own, not in the layout
};

inline const ControlTemplate* FindControl(const DialogTemplate& t, const ExpectedControl& e) {
    for (const ControlTemplate& c : t.controls) {
        if (e.id != IDC_STATIC ? c.id == e.id
                               : (c.id == IDC_STATIC && c.caption == QString::fromUtf8(e.caption)))
            return &c;
    }
    return nullptr;
}

inline void ExpectLayout(const WindowLayout& layout) {
    SCOPED_TRACE(layout.name);
    const DialogTemplate t = layout.make();
    EXPECT_EQ(t.caption, QString::fromUtf8(layout.caption));
    EXPECT_EQ(t.size, layout.size);
    EXPECT_EQ(t.fontName, QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(t.fontPointSize, 8);
    for (const ExpectedControl& e : layout.controls) {
        const ControlTemplate* c = FindControl(t, e);
        ASSERT_NE(c, nullptr) << e.id << " " << e.caption;
        EXPECT_EQ(c->kind, e.kind) << e.id << " " << e.caption;
        EXPECT_EQ(c->caption, QString::fromUtf8(e.caption)) << e.id;
        EXPECT_EQ(c->rect, e.rect) << e.id << " " << e.caption;
    }
    std::size_t extras = 0;
    for (const ControlTemplate& c : t.controls)
        for (int id : layout.extraIds)
            extras += c.id == id ? 1 : 0;
    EXPECT_EQ(t.controls.size(), layout.controls.size() + extras);
}

} // namespace test_support
