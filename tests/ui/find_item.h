// Finds an item of a view by its objectName, depth first (screenshots, benchmarks).
#pragma once

#include <QQuickItem>
#include <QString>

template <typename T>
T* findByName(QQuickItem* item, const QString& name) {
    if (item->objectName() == name)
        if (auto* hit = qobject_cast<T*>(item)) return hit;
    for (QQuickItem* child : item->childItems())
        if (T* hit = findByName<T>(child, name)) return hit;
    return nullptr;
}
