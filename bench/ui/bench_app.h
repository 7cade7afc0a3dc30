// Shared by the whole-app benchmarks: the app started as the runner starts it, and the
// process's CPU time.
#pragma once

#include "startup/startup.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <sys/resource.h>

#include <cstdio>
#include <functional>

// Starts the app; `shown` gets its window once the root view has loaded. Without a root
// view the application exits with 1.
inline void startAppWindow(QGuiApplication& app, std::function<void(QQuickWindow*)> shown) {
    olvani::startApp().then(&app, [&app, shown = std::move(shown)] {
        QQmlApplicationEngine* engine = olvani::rootEngine();
        if (!engine || engine->rootObjects().isEmpty()) {
            std::fprintf(stderr, "the root view did not load\n");
            app.exit(1);
            return;
        }
        shown(qobject_cast<QQuickWindow*>(engine->rootObjects().first()));
    });
}

// User and system CPU seconds of this process so far.
inline double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}
