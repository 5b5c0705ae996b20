-- Neovim's own LSP client against `scenario-builder lsp`: a train text with
-- a mistake gets its diagnostic at the mistake's line, the edit that mends
-- it clears it, and hover, completion and a code action answer.
-- Run: SB_PROGRAM=path/to/scenario-builder nvim --headless -u NONE -i NONE -c 'luafile lsp_client_test.lua'
local program = assert(os.getenv('SB_PROGRAM'), 'SB_PROGRAM names the program')
local failures = 0

local function check(ok, what)
  if ok then
    io.stdout:write('ok    ' .. what .. '\n')
  else
    failures = failures + 1
    io.stdout:write('FAIL  ' .. what .. '\n')
  end
end

local function write(path, lines)
  local f = assert(io.open(path, 'wb'))
  f:write(table.concat(lines, '\r\n') .. '\r\n')
  f:close()
end

local function run()
  local folder = vim.fn.tempname()
  vim.fn.mkdir(folder, 'p')
  write(folder .. '/Prova_linea.txt', { '[generale]', 'lunghezza percorso, 20000', '[pendenze]', 'pendenza, 0, 0', '[fine]' })
  local train = folder .. '/Prova_7-.txt'
  -- Line 5 (4 from 0) puts a second signal into the first one's cell.
  write(train, { '[generale]', 'velocita, 0, 100', '[segnali]', 'segnale, 2000, 2,4,0,0,0,2,1,0,0,0',
                 'segnale, 2000, 2,4,0,0,0,2,1,0,0,0', 'aderenza, 0, 100', '[fine]' })
  local before = io.open(train, 'rb'):read('*a')

  vim.cmd('edit ' .. vim.fn.fnameescape(train))
  local buf = vim.api.nvim_get_current_buf()
  local id = vim.lsp.start_client({ name = 'scenario-builder', cmd = { program, 'lsp' }, root_dir = folder })
  check(id ~= nil, 'the server starts')
  vim.lsp.buf_attach_client(buf, id)
  local client = vim.lsp.get_client_by_id(id)

  local function diagnostics() return vim.diagnostic.get(buf) end
  check(vim.wait(10000, function() return #diagnostics() > 0 end, 20), 'a diagnostic comes')
  local d = diagnostics()[1]
  check(d and d.lnum == 4, 'at the line of the mistake (' .. tostring(d and d.lnum) .. ')')
  check(d and d.severity == vim.diagnostic.severity.ERROR and d.source == 'scenario-builder', 'an error of the check')

  local function at(line, character)
    return { textDocument = { uri = vim.uri_from_bufnr(buf) }, position = { line = line, character = character } }
  end

  -- The hover tells the fields and what the build made of the row.
  local hover = client.request_sync('textDocument/hover', at(3, 10), 5000, buf)
  local text = hover and hover.result and hover.result.contents and hover.result.contents.value or ''
  check(text:find('posizione', 1, true) and text:find('cells: 41', 1, true), 'hover names the fields and the cell')

  -- The mend: the second signal moved to 5000 m.
  vim.api.nvim_buf_set_lines(buf, 4, 5, false, { 'segnale, 5000, 2,4,0,0,0,2,1,0,0,0' })
  check(vim.wait(10000, function() return #diagnostics() == 0 end, 20), 'the edit clears the diagnostic')

  -- Completion on a new line of [segnali] offers its row, as a snippet.
  vim.api.nvim_buf_set_lines(buf, 5, 5, false, { '' })
  local completion = client.request_sync('textDocument/completion', at(5, 0), 5000, buf)
  local items = completion and completion.result and (completion.result.items or completion.result) or {}
  local offered = false
  for _, item in ipairs(items) do
    if item.label == 'segnale' and item.insertTextFormat == 2 then offered = true end
  end
  check(offered, 'completion offers segnale with its fields')

  -- A misspelt keyword: the code action writes the keyword.
  vim.api.nvim_buf_set_lines(buf, 5, 6, false, { 'segnalle, 8000, 2,4,0,0,0,2,1,0,0,0' })
  check(vim.wait(10000, function() return #diagnostics() > 0 end, 20), 'the misspelling is told')
  local actions = client.request_sync('textDocument/codeAction', {
    textDocument = { uri = vim.uri_from_bufnr(buf) },
    range = { start = { line = 5, character = 0 }, ['end'] = { line = 5, character = 0 } },
    context = { diagnostics = {} },
  }, 5000, buf)
  local action = actions and actions.result and actions.result[1]
  check(action and action.title:find('segnale', 1, true), 'a quick fix names segnale')
  if action then vim.lsp.util.apply_workspace_edit(action.edit, 'utf-16') end
  check(vim.api.nvim_buf_get_lines(buf, 5, 6, false)[1]:sub(1, 8) == 'segnale,', 'the fix writes the keyword')
  check(vim.wait(10000, function() return #diagnostics() == 0 end, 20), 'and the warning goes')

  check(io.open(train, 'rb'):read('*a') == before, 'the text on the disk is as it was')
  client.stop()
  vim.wait(5000, function() return client.is_stopped() end, 20)
end

local ok, err = pcall(run)
if not ok then
  failures = failures + 1
  io.stdout:write('FAIL  ' .. tostring(err) .. '\n')
end
io.stdout:flush()
os.exit(failures == 0 and 0 or 1)
