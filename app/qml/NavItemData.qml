import QtQml

// One entry of the navigation bar: a Material icon name and its label.
QtObject {
    property string icon
    property string label
}
