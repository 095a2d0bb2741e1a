#pragma once
// Command ids of the menus and the tool bar, with the values that the
// string table and the stored settings know them by.

namespace zorv {

enum CommandId : int {
    // File
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_FILE_MRU_FILE1 = 57616, // up to 57631
    ID_FILE_MRU_LAST = 57631,
    ID_APP_EXIT = 57665,
    ID_SAVE_CHECKED_RECORDS = 32870,
    ID_EXPORT_DATA = 32871,
    ID_IMPORT_FILE = 32869,
    ID_PRINT_PROPERTIES = 32841,
    ID_FILE_PRINT_RECORDS = 32893,
    ID_DOSE_REPORT = 32878,

    // Edit
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_RECORD = 32819,
    ID_DELETE_RECORDS = 32818,
    ID_FIND = 32868,
    ID_CHECK_ALL = 32872,
    ID_UNCHECK_ALL = 32873,
    ID_INVERT_CHECKS = 32874,
    ID_EXPORT_GRAPHICS = 32891,

    // View
    ID_SLOPE = 32855,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
    ID_SHOW_100 = 32875,
    ID_CALIBRATED = 32816,
    ID_UNCALIBRATED = 32817,
    ID_NORM = 32890,

    // Channels: Start, calibration with water, settings
    ID_CH1_START = 32772,
    ID_CH2_START = 32771,
    ID_CH3_START = 32856,
    ID_CH4_START = 32859,
    ID_CH1_CALIBRATE = 32830,
    ID_CH2_CALIBRATE = 32824,
    ID_CH3_CALIBRATE = 32863,
    ID_CH4_CALIBRATE = 32864,
    ID_CH1_SETTINGS = 32837,
    ID_CH2_SETTINGS = 33005,
    ID_CH3_SETTINGS = 32860,
    ID_CH4_SETTINGS = 32867,
    // Procedures of channel 1
    ID_SHAPE_NEW = 32820,
    ID_SHAPE_VIEW = 32884,
    ID_COUNTER_NEW = 32838,
    ID_COUNTER_VIEW = 32840,
    ID_COUNTER_CALIBRATION = 32877,
    ID_SAP_RECORDING = 32881,
    ID_EAP_RECORDING = 32882,
    ID_VWF_CALCULATION = 33002,

    // Help
    ID_HELP = 57670,
    ID_APP_ABOUT = 57664,

    // Debug
    ID_WATCH_TAIL = 32886,
    ID_DEBUG_COUNTER = 32885,
    ID_DEBUG_LED = 32879,
    ID_FILTER_OFF = 32887,
    ID_WF_ON_LIGHT = 32888,
    ID_EXPORT_GRAPH_BMP = 32835,
};

// Per channel index 0..3.
constexpr int kChannelStartId[4] = {ID_CH1_START, ID_CH2_START, ID_CH3_START, ID_CH4_START};
constexpr int kChannelCalibrateId[4] = {ID_CH1_CALIBRATE, ID_CH2_CALIBRATE, ID_CH3_CALIBRATE,
                                        ID_CH4_CALIBRATE};
constexpr int kChannelSettingsId[4] = {ID_CH1_SETTINGS, ID_CH2_SETTINGS, ID_CH3_SETTINGS,
                                       ID_CH4_SETTINGS};

// Positions of the menu bar's menus.
enum MenuPosition : int {
    MENU_FILE = 0,
    MENU_EDIT = 1,
    MENU_VIEW = 2,
    MENU_CHANNEL1 = 3, // channel index + 3
    MENU_HELP = 7,
    MENU_DEBUG = 8,
};

// Status bar indicators.
enum IndicatorId : int {
    ID_SEPARATOR = 0,
    ID_INDICATOR_CAPS = 59137,
    ID_INDICATOR_NUM = 59138,
    ID_INDICATOR_SCRL = 59139,
};

} // namespace zorv
