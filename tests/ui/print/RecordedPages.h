#pragma once
// A printed document on a recording surface, taken apart by page.
#include "ui/graph/RecordingSurface.h"

#include <QStringList>
#include <vector>

namespace printtest {

// The operations of each page: those between new pages.
inline std::vector<std::vector<RecordingSurface::Op>> Pages(const RecordingSurface &surface) {
    std::vector<std::vector<RecordingSurface::Op>> pages(1);
    for (const auto &op : surface.ops) {
        if (op.kind == RecordingSurface::Kind::NewPage)
            pages.emplace_back();
        else
            pages.back().push_back(op);
    }
    return pages;
}

// The texts of some operations, in order.
inline QStringList Texts(const std::vector<RecordingSurface::Op> &ops) {
    QStringList texts;
    for (const auto &op : ops)
        if (op.kind == RecordingSurface::Kind::Text)
            texts << op.text;
    return texts;
}

}  // namespace printtest
