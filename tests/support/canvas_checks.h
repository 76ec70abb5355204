#pragma once
// Canvas checks shared by the canvas and window tests: mouse events as a real pointer sends them,
// and which nodes cover one another.

#include "canvas/modified_flowchart.h"
#include "canvas/node_item.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace korval::test {

// A mouse event on the view's viewport, with its true global position (the scene finds items by it).
inline void send_mouse(QWidget* viewport, QEvent::Type type, const QPoint& at, Qt::MouseButton button,
                       Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, QPointF(at), QPointF(at), QPointF(viewport->mapToGlobal(at)), button, buttons, modifiers);
    QApplication::sendEvent(viewport, &event);
}

// Every pair of canvas nodes compared by the room each takes (its box and caption with the node
// border), independently of the canvas's own index: "a / b" for each pair that overlaps (at most
// `limit` pairs).
inline QStringList overlapping_nodes(ModifiedFlowchart& chart, int limit = 5) {
    std::vector<std::pair<QString, PlaneBox>> rooms;
    for (const auto& [name, item] : chart.nodes()) rooms.emplace_back(name, chart.room(item));
    QStringList pairs;
    for (std::size_t i = 0; i < rooms.size() && pairs.size() < limit; ++i)
        for (std::size_t j = i + 1; j < rooms.size() && pairs.size() < limit; ++j)
            if (rooms[i].second.overlaps(rooms[j].second)) pairs.push_back(rooms[i].first + " / " + rooms[j].first);
    return pairs;
}

}  // namespace korval::test
