-- The scenario-builder language server for Neovim (0.7 or later): put this
-- file into ~/.config/nvim/lua/ and add `require('scenario')` to init.lua.
-- Neovim keeps a text's encoding; set `scenario_encoding` to
-- 'windows-1252' when you open the texts with ++enc=cp1252.
local encoding = vim.g.scenario_encoding or 'utf-8'
vim.api.nvim_create_autocmd({ 'BufRead', 'BufNewFile' }, {
  pattern = { '*_linea.txt', '*-.txt' },
  callback = function(args)
    vim.bo[args.buf].filetype = 'scenario'
    local file = vim.api.nvim_buf_get_name(args.buf)
    local id = vim.lsp.start_client({
      name = 'scenario-builder',
      cmd = { vim.g.scenario_builder or 'scenario-builder', 'lsp' },
      root_dir = vim.fn.fnamemodify(file, ':p:h'),
      init_options = { encoding = encoding },
    })
    if id then vim.lsp.buf_attach_client(args.buf, id) end
  end,
})
