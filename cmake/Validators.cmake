# The plug-in world's own validators on the built plug-ins (tests/validators/check.py): each must
# pass, or find exactly the JUCE-side findings pinned in tests/validators/pinned/. pluginval,
# Steinberg's vst3-validator and lv2lint come from outside the project; without them these checks
# are skipped (or fail when CI is set).
set (OSTRA_CHECK "${PROJECT_SOURCE_DIR}/tests/validators/check.py")
set (OSTRA_VST3_BUNDLE "$<TARGET_FILE_DIR:OstraTolvane_VST3>/../..")
set (OSTRA_LV2_BUNDLE "$<TARGET_FILE_DIR:OstraTolvane_LV2>")

add_test (NAME "Lv2.TtlValidates" COMMAND /usr/bin/python3 "${OSTRA_CHECK}" lv2-validate "${OSTRA_LV2_BUNDLE}")
add_test (NAME "Validators.Lv2lint" COMMAND /usr/bin/python3 "${OSTRA_CHECK}" lv2lint "${OSTRA_LV2_BUNDLE}" "${OSTRA_LV2_URI}")
add_test (NAME "Validators.Vst3Validator" COMMAND /usr/bin/python3 "${OSTRA_CHECK}" vst3-validator "${OSTRA_VST3_BUNDLE}")
add_test (NAME "Validators.Pluginval.VST3" COMMAND /usr/bin/python3 "${OSTRA_CHECK}" pluginval vst3 "${OSTRA_VST3_BUNDLE}")
add_test (NAME "Validators.Pluginval.VST3.Randomised" COMMAND /usr/bin/python3 "${OSTRA_CHECK}" pluginval vst3 "${OSTRA_VST3_BUNDLE}" 1)
add_test (NAME "Validators.Pluginval.LV2" COMMAND /usr/bin/python3 "${OSTRA_CHECK}" pluginval lv2 "${OSTRA_LV2_BUNDLE}" "${OSTRA_LV2_URI}")
add_test (NAME "Validators.Pluginval.LV2.Randomised" COMMAND /usr/bin/python3 "${OSTRA_CHECK}" pluginval lv2 "${OSTRA_LV2_BUNDLE}" "${OSTRA_LV2_URI}" 1)

set_tests_properties ("Lv2.TtlValidates" "Validators.Lv2lint" "Validators.Vst3Validator"
                      "Validators.Pluginval.VST3" "Validators.Pluginval.VST3.Randomised"
                      "Validators.Pluginval.LV2" "Validators.Pluginval.LV2.Randomised"
                      PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900 RUN_SERIAL TRUE)
