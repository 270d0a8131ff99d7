# Writes the layout INPUT as a plain Qt program's layout OUTPUT: each class
# of our windowing layer becomes the Qt widget it extends (as the layout's
# <customwidgets> say, which go), the properties only our classes have are
# only stored (as Qt's form loader does with them), and the form's class is
# named Plain...
#   cmake -DINPUT=Unit1.ui -DOUTPUT=PlainUnit1.ui -P plainlayout.cmake
file(READ ${INPUT} layout)
string(REGEX REPLACE "<customwidgets>.*</customwidgets>" "" layout "${layout}")
string(REGEX REPLACE "<class>T(Form[0-9]+)</class>" "<class>Plain\\1</class>" layout "${layout}")
foreach(pair TForm:QWidget TLabel:QLabel TButton:QPushButton TCheckBox:QCheckBox
             TRadioButton:QRadioButton TRadioGroup:QGroupBox TEdit:QLineEdit
             TMaskEdit:QLineEdit TImage:QWidget)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 ours)
  list(GET pair 1 qt)
  string(REPLACE "class=\"${ours}\"" "class=\"${qt}\"" layout "${layout}")
endforeach()
foreach(property announceOnShow editMask autoSize stretch showAccelChar rightToLeftReading
                 accessibleNameFormat)
  string(REPLACE "<property name=\"${property}\">" "<property name=\"${property}\" stdset=\"0\">"
         layout "${layout}")
endforeach()
file(WRITE ${OUTPUT} "${layout}")
