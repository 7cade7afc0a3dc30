import QtQuick

Item {
    id: shell
}
